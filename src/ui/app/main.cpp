#include <QApplication>

#include "ui/app/KorvaneApp.h"
#include "ui/app/StandardPanes.h"
#include "util/OrvSystem.h"

int main(int argc, char** argv) {
    OrvInitProcess();
    // Declared first so that it goes last: the application's windows need it to the end.
    QApplication qt(argc, argv);
    CKorvaneApp application(CreateStandardPanes);
    return application.Run(argc, argv);
}
