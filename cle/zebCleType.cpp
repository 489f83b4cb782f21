#include "cle/zebCleType.h"

#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

template <size_t N>
bool InTable(const std::string& value, const char* const (&table)[N]) {
    for (const char* entry : table)
        if (SameText(value, entry)) return true;
    return false;
}

}  // namespace

bool EhEstado(const std::string& aUF) { return InTable(aUF, ESTADOS); }
bool EhModalidadeTransporte(const std::string& aCodigo) { return InTable(aCodigo, MODALIDADETRANSP); }

TzebCleModalidade::TzebCleModalidade()
    : fRodoviario(std::make_unique<TzebCleModRodoviario>()), fOutro(std::make_unique<TzebCleModOutro>()) {}

TzebCleModalidade::TzebCleModalidade(const TzebCleModalidade& o)
    : fRodoviario(std::make_unique<TzebCleModRodoviario>(*o.fRodoviario)),
      fOutro(std::make_unique<TzebCleModOutro>(*o.fOutro)) {}

TzebCleModalidade& TzebCleModalidade::operator=(const TzebCleModalidade& o) {
    *fRodoviario = *o.fRodoviario;
    *fOutro = *o.fOutro;
    return *this;
}

void TzebCertStringCLe::LoadFromFile(const std::string& path) { SetText(LoadTextFile(path)); }

}  // namespace zeb
