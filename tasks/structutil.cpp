#include "structutil.h"

TSysInfo* SysInfo = nullptr;

void TSysInfo::SetGetKey(const QString& value) {
    // The keyword list follows the text once code extraction is built; until then the text is all there is.
    FGetKey = value;
}
