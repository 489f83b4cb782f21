#pragma once
// Helpers shared by the operation units of the main component; not for other units.
#include <string>

#include "core/zebNFe.h"

namespace zeb::nfeops {

// The message of a caught exception (the system's own message where there is one).
std::string MensagemDe(const std::exception& e);
// Whether the text changes when the server removes its accents.
bool TemAcentos(TzebGovUtils& aUtils, const std::string& aTexto);
// Only the digits 0-9, between aMin and aMax characters long.
bool Digitos(const std::string& aTexto, int aMin, int aMax);
// What every query does first: the settings snapshot, the server lists, the certificate.
void PrepararConsulta(TzebNFe& aNFe);
// An obsolete operation: the ping, the failure report and EzebNFeDeprecatedException.
[[noreturn]] void Obsoleto(TzebCustomNFe& aNFe, const char* aNome, const char* aMensagem);

}  // namespace zeb::nfeops
