#include "plugin/exception_text.h"

namespace tessaly::plugin {

std::string ExceptionText(std::exception_ptr error, const std::string& fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (const std::string& text) {
        return text;
    } catch (const char* text) {
        return text ? text : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace tessaly::plugin
