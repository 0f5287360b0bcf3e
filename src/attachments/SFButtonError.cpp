#include "attachments/SFButtonError.h"

SFButtonError SFButtonError::cancelled(CancellationReason reason)
{
    SFButtonError error(Kind::cancelled);
    error.cancellation_ = reason;
    return error;
}

SFButtonError SFButtonError::invalid(const QLocale &locale)
{
    SFButtonError error(Kind::invalid);
    error.locale_ = locale;
    return error;
}

SFButtonError SFButtonError::unknown(const QString &why)
{
    SFButtonError error(Kind::unknown);
    error.error_ = why;
    return error;
}

SFButtonError SFButtonError::recording() { return SFButtonError(Kind::recording); }

SFButtonError SFButtonError::notAvailable() { return SFButtonError(Kind::notAvailable); }
