// The custom lists of a data folder (the lookup lists of its fields): each
// list a numbered group of the folder's "lookuplists.ini" ([646]), its texts
// as the keys 1, 2, ... in order.  The first text is the list's default.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The file of a data folder that keeps its custom lists.
inline constexpr char kCustomListFile[] = "lookuplists.ini";  // vyMiddleLayer::kLookupListFile

// The texts of custom list `list` of `folder`, in order; none when the
// folder keeps no such list.
std::optional<QStringList> xk_read_custom_list(const QString& folder, long list);

// The texts of custom list `list` of the process's data folder, joined by
// commas (empty when there is no such list).
QString xk_get_custom_list(short list);

// What custom list `list` of `folder` offers to choose from: its texts in
// order, each once.  A list may restate its default among its items (so
// that a form which shows the default apart still lists it); a choice list
// offers it once.
QStringList CustomListChoices(const QString& folder, long list);
