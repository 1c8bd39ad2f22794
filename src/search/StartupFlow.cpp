#include "search/StartupFlow.h"

#include <QApplication>
#include <QStringList>

namespace ktrf {

namespace {
// Faces that cover Chinese, by family name, in order of preference; fontconfig finds them
// wherever the distribution installed them.
QStringList CjkFamilies() {
    return {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("AR PL UMing CN")};
}
} // namespace

void UseCaptionFonts() {
    QFont font = QApplication::font();
    QStringList families{font.family()};
    families << CjkFamilies();
    font.setFamilies(families);
    QApplication::setFont(font);
}

QFont ArialFont(int pointSize) {
    QFont font = ArialFace(QFont());
    font.setPointSize(pointSize);
    return font;
}

QFont ArialFace(QFont font) {
    QStringList families{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                         QStringLiteral("DejaVu Sans")};
    families << CjkFamilies();
    font.setFamilies(families);
    return font;
}

} // namespace ktrf
