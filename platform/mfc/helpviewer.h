// The suite's help viewer, which is not installed here.  A request for a
// help topic opens a small window over the window that asked, naming the
// topic and saying that help is not installed, so that Help is never
// silent.  The window does not take the focus from the window that asked;
// Escape there (or in the help window) closes the help window first.
#pragma once

#include "win/windef.h"

#include <QString>

class QWidget;

namespace vyHelpViewer {

// How a help context (the major help id in the high word, the topic's id
// in the low one) is named: "help context 0x025D0322 (605, 802)".
QString ContextTopic(DWORD context);
// How a message's help ids are named: "message help 605, 1707".
QString MessageTopic(int majorHelpId, int minorHelpId);

// What the window says of a topic.
QString Text(const QString& topic);

// Shows the window for `topic` over `owner` (null: the active modal window,
// else the active window), in place of one shown before.  With no window
// to show it over, the request is written to stderr and false answered.
bool ShowTopic(const QString& topic, QWidget* owner = nullptr);
// The window now shown, or null.
QWidget* Window();
// Closes the window.
void CloseAll();

}  // namespace vyHelpViewer
