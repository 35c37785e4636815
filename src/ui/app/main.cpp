#include <QApplication>

#include "ui/app/KorvaneApp.h"
#include "ui/app/StandardPanes.h"

int main(int argc, char** argv) {
    // Declared first so that it goes last: the application's windows need it to the end.
    QApplication qt(argc, argv);
    CKorvaneApp application(CreateStandardPanes);
    return application.Run(argc, argv);
}
