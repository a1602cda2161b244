#include "plugin/exception_text.h"

#include <variant>

namespace tessaly::plugin {

std::string ExceptionText(std::exception_ptr error, const std::string& fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_variant_access&) {
        // One text whichever standard library raised it (libstdc++'s names its internals).
        return "bad variant access";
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
