#include "favpro.h"

void TFavPro::SetPUrl(const QString& value) {
    _PUrl = value.toLower().startsWith(QLatin1String("http")) ? value : QStringLiteral("http://") + value;
}
