#include <QCoreApplication>

#include "updater/app/RunUpdater.h"
#include "updater/ui/console/ConsoleFrontEnd.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    ConsoleFrontEnd frontEnd;
    return RunUpdater(QCoreApplication::arguments(), frontEnd);
}
