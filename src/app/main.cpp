#include "app/KorvaneApp.h"
#include "app/StandardPanes.h"

int main(int argc, char** argv) {
    CKorvaneApp application(CreateStandardPanes);
    return application.Run(argc, argv);
}
