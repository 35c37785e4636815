#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

// The program's icon, drawn at the sizes the window manager and the About box ask for: a mast
// sending waves on a blue ground.
QIcon ProgramIcon();

// The same drawing, side × side pixels on a transparent ground: what the desktop's icon theme
// gets at install time.
QImage ProgramIconImage(int side);

// The same drawing as a scalable SVG document, for the icon theme's scalable folder.
QByteArray ProgramIconSvg();
