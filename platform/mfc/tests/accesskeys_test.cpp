// The access keys a window's buttons get as it shows: every push button
// with a text shows one, no two buttons of the window share one, greyed or
// not, and none takes the letter of a field's label or a check box.

#include "mfc/accesskeys.h"
#include "mfc/windowlink.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// A button of the window before it shows: its text, and whether it is greyed.
struct Shown {
  QString text;
  bool greyed = false;
};

TEST(AccessKeysTest, EachButtonAWindowShowsGetsALetterNoOtherButtonOrLabelShows) {
  const struct {
    const char* what;
    std::vector<Shown> buttons;
    QString label;  // a field's label ("" for none)
    QString check;  // a check box ("" for none)
    QStringList expected;
  } cases[] = {
      {"buttons without letters", {{"OK"}, {"Cancel"}, {"Help"}}, "", "", {"&OK", "&Cancel", "&Help"}},
      {"letters kept", {{"&Open"}, {"C&lose"}}, "", "", {"&Open", "C&lose"}},
      {"a letter shown twice: the later button's moves", {{"&Open"}, {"Cl&ose"}}, "", "", {"&Open", "&Close"}},
      {"a greyed button's letter is its own alone", {{"&Cancel", true}, {"&Close"}}, "", "", {"&Cancel", "C&lose"}},
      {"a label's letter is the field's", {{"Name"}}, "&Name:", "", {"N&ame"}},
      {"a check box's letter is its own", {{"Help"}}, "", "&Hidden", {"H&elp"}},
      {"an ampersand shown stays", {{"Save && Close"}, {"&Save"}}, "", "", {"S&ave && Close", "&Save"}},
      {"no free letter: none", {{"&Ab"}, {"&Ba"}, {"AB"}}, "", "", {"&Ab", "&Ba", "AB"}},
  };
  vyInstallMessageFilter();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    if (!c.label.isEmpty()) {
      auto* label = new QLabel(c.label);
      auto* field = new QLineEdit;
      label->setBuddy(field);
      layout->addWidget(label);
      layout->addWidget(field);
    }
    if (!c.check.isEmpty()) layout->addWidget(new QCheckBox(c.check));
    QList<QPushButton*> buttons;
    for (const Shown& shown : c.buttons) {
      buttons << new QPushButton(shown.text);
      buttons.back()->setEnabled(!shown.greyed);
      layout->addWidget(buttons.back());
    }
    window->show();
    QStringList texts;
    for (const QPushButton* button : buttons) texts << button->text();
    EXPECT_EQ(texts.join(u'|').toStdString(), c.expected.join(u'|').toStdString());

    // A button shown later, and one given a new text, get letters of their own too.
    auto* later = new QPushButton(QStringLiteral("Open"));
    later->hide();
    layout->addWidget(later);
    later->show();
    EXPECT_FALSE(vyAccessKeyOf(later->text()).isNull()) << later->text().toStdString();
    for (const QPushButton* button : buttons)
      EXPECT_NE(vyAccessKeyOf(button->text()), vyAccessKeyOf(later->text())) << later->text().toStdString();
  }
}

}  // namespace
