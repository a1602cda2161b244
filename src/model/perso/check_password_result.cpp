#include "model/perso/check_password_result.h"

#include "model/exceptions/tessaly_exception.h"

namespace tessaly {

CheckPasswordError::CheckPasswordError(std::exception_ptr error)
{
    if (!error) {
        return;
    }
    try {
        std::rethrow_exception(error);
    } catch (const TessalyException& exception) {
        // The exception object lives as long as the exception_ptr that holds it.
        m_error = error;
        m_exception = &exception;
    } catch (...) {
    }
}

}  // namespace tessaly
