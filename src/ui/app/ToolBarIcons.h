#pragma once

#include <QIcon>
#include <QStringList>

class QStyle;

// The picture of a toolbar button: the desktop icon theme's icon of the command's name
// ("edit-cut", "go-next", ...), else one of the style's standard icons, else (cut, copy and
// paste, which the style has none for) one drawn here. A null icon for a command without one
// (the five quick work slots show their names).
QIcon ToolBarIcon(int command, const QStyle& style);

// The theme names asked for, in order, for a command; empty for one without a picture.
QStringList ToolBarIconNames(int command);
