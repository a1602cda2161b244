/*
 * Sorts a stored exception by rethrowing it and seeing which handler takes it. The first matching
 * handler wins, so the ones for programming faults have to stand before the general std::exception
 * one.
 */
#include "state/app/exception_kind.h"

#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <variant>

namespace tessaly {

bool isException(const std::exception_ptr& error)
{
    // Rethrowing a null pointer is undefined, so "no failure" is answered first.
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::logic_error&) {
        return false;
    } catch (const std::bad_cast&) {
        return false;
    } catch (const std::bad_variant_access&) {
        return false;
    } catch (const std::bad_optional_access&) {
        return false;
    } catch (const std::bad_function_call&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::exception&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace tessaly
