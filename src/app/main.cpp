#include "platform/Services.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    ktrf::platform::installSystemServices();
    std::puts("ktrf: the serial link is built; the start window comes next.");
    return 0;
}
