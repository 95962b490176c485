/*
 * Sorts a thrown exception into a refusal or a lost connection by rethrowing it.
 */
#include "core/call_error.h"

#include "core/api.h"

CallError CallError::of(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined, so it is answered first.
    if (!error)
        return noConnection();
    try {
        std::rethrow_exception(error);
    } catch (const ApiError& e) {
        return refusal(e.code);
    } catch (...) {
    }
    return noConnection();
}
