#pragma once
// Runs one capability of the server: any failure leaves it as EServerError with the
// failure's message, as a failed call into the outside server would.
#include <exception>
#include <new>
#include <utility>

#include "platform/objects/zebComObj.h"

namespace zeb::velkor {

template <class F>
auto ServerCall(F&& f) -> decltype(f()) {
    try {
        return std::forward<F>(f)();
    } catch (const EServerError&) {
        throw;
    } catch (const Exception& e) {
        throw EServerError(e.Message());
    } catch (const std::bad_alloc&) {
        throw EServerError("out of memory");
    } catch (const std::exception& e) {
        throw EServerError(e.what());
    }
}

}  // namespace zeb::velkor
