/*
 * Wraps the validator control behind typed calls. Property reads go through Texto or Numero and
 * writes through Definir; these and the control's methods run inside Chamar, which turns other
 * standard exceptions into EServerError. CreateOrmitex and DestroyOrmitex build and free wrappers
 * under the lock that Trava supplies.
 */
#include "core/Ormitex_TLB.h"

#include <mutex>

#include "platform/objects/zebComObj.h"

namespace zeb::Ormitex_TLB {

namespace {

std::mutex& Trava() {
    static std::mutex trava;
    return trava;
}

}  // namespace

// Runs outside Chamar, so creation errors keep their own type.
TzebOrmitex::TzebOrmitex() : fIntf(QueryInterface<IzebOrmitex>(CreateComObject(CLASS_zebOrmitex))) {}

template <class F>
auto TzebOrmitex::Chamar(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const EServerError&) {
        // Passed on as it is, so an error code survives, such as E_UNEXPECTED from Texto; the
        // handler below keeps just the text.
        throw;
    } catch (const std::exception& e) {
        throw EServerError(e.what());
    }
}

std::string TzebOrmitex::Texto(int dispId) {
    return Chamar([&] {
        TOrmitexValue v = fIntf->GetProperty(dispId);
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        throw EServerError("The validator control returned a number for a text setting", E_UNEXPECTED);
    });
}

int TzebOrmitex::Numero(int dispId) {
    return Chamar([&] {
        TOrmitexValue v = fIntf->GetProperty(dispId);
        if (auto* n = std::get_if<int>(&v)) return *n;
        throw EServerError("The validator control returned a text for a number setting", E_UNEXPECTED);
    });
}

void TzebOrmitex::Definir(int dispId, const TOrmitexValue& v) {
    Chamar([&] { fIntf->SetProperty(dispId, v); });
}

std::string TzebOrmitex::ValidarXml(const std::string& aXml, const std::string& aDelimitador) {
    return Chamar([&] { return fIntf->ValidarXml(aXml, aDelimitador); });
}

void TzebOrmitex::LoadConfig(const std::string& aConfiINI) {
    Chamar([&] { fIntf->LoadConfig(aConfiINI); });
}

void TzebOrmitex::SaveConfig(const std::string& aConfiINI) {
    Chamar([&] { fIntf->SaveConfig(aConfiINI); });
}

void TzebOrmitex::ShowHtml(const std::string& aJSON) {
    Chamar([&] { fIntf->ShowHtml(aJSON); });
}

void TzebOrmitex::DownloadRegras() {
    Chamar([&] { fIntf->DownloadRegras(); });
}

TzebOrmitex* CreateOrmitex() {
    // The lock also covers the constructor. The caller owns the wrapper and gives it back through
    // DestroyOrmitex.
    std::lock_guard<std::mutex> lock(Trava());
    return new TzebOrmitex();
}

void DestroyOrmitex(TzebOrmitex* aOrmitex) {
    std::lock_guard<std::mutex> lock(Trava());
    // A null pointer is accepted: deleting it does nothing.
    delete aOrmitex;
}

}  // namespace zeb::Ormitex_TLB
