#include "integrity/identity_order.h"

#include "support/text.h"

namespace norvale {

int compare_plain_identity_order(QStringView a, QStringView b) {
#ifdef Q_OS_WIN
    return compare_folded(a, b); // keys are case-folded there
#else
    return compare_folded_then_exact(a, b);
#endif
}

} // namespace norvale
