#pragma once

#include <string>
#include <string_view>

// Where the file chooser of an import dialog's 参照 starts: at the file named in the dialog
// when it exists, else in that file's folder when the folder exists, else in Turbo Hamlog's
// folder of the usual Wine prefix under home when there is one, else at home.
std::string ImportStartPath(std::string_view named, std::string_view home);
