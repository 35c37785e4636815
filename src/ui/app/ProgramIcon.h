#pragma once

#include <QIcon>

// The program's icon, drawn at the sizes the window manager and the About box ask for: a mast
// sending waves on a blue ground.
QIcon ProgramIcon();
