#pragma once

#include <QIcon>
#include <QImage>

// The program's icon, drawn at the sizes the window manager and the About box ask for: a mast
// sending waves on a blue ground.
QIcon ProgramIcon();

// The same drawing, side × side pixels on a transparent ground: what the desktop's icon theme
// gets at install time.
QImage ProgramIconImage(int side);
