/*
 * Checks state and transport-mode codes against fixed tables, copies the two transport
 * descriptions by value, and forwards e-mail settings to a server object that even a getter
 * creates on first use. The recipient address stays in a member of its own and needs no server
 * object.
 */
#include "cle/zebCleType.h"

#include "binding/NFeVelkor_TLB.h"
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

// Both objects exist from construction on, because the accessors dereference the pointers
// unchecked. The declared copy operations also suppress moves, so a moved-from holder with null
// pointers cannot arise.
TzebCleModalidade::TzebCleModalidade()
    : fRodoviario(std::make_unique<TzebCleModRodoviario>()), fOutro(std::make_unique<TzebCleModOutro>()) {}

TzebCleModalidade::TzebCleModalidade(const TzebCleModalidade& o)
    : fRodoviario(std::make_unique<TzebCleModRodoviario>(*o.fRodoviario)),
      fOutro(std::make_unique<TzebCleModOutro>(*o.fOutro)) {}

// Copies into the objects already held, so references handed out by Rodoviario() and Outro() stay
// valid.
TzebCleModalidade& TzebCleModalidade::operator=(const TzebCleModalidade& o) {
    *fRodoviario = *o.fRodoviario;
    *fOutro = *o.fOutro;
    return *this;
}

namespace zebCleType {

TzebEmailSettings::TzebEmailSettings() = default;
// Defined here, where TzebVelkor is a complete type: the header just forward-declares it, and
// unique_ptr cannot delete an incomplete type.
TzebEmailSettings::~TzebEmailSettings() = default;

TzebVelkor& TzebEmailSettings::Gov() {
    if (!fGov) fGov = std::make_unique<TzebVelkor>();
    return *fGov;
}

// Each property reads and writes one setting of the server's e-mail settings.
#define ZEB_CLE_EMAIL(Type, Name, Setting)                                                  \
    Type TzebEmailSettings::Get##Name() { return Gov().EmailSettings()->Setting(); }       \
    void TzebEmailSettings::Set##Name(TArg<Type> v) { Gov().EmailSettings()->Set##Setting(v); }

ZEB_CLE_EMAIL(std::string, Assunto, Subject)
ZEB_CLE_EMAIL(bool, Autenticacao, Authentication)
ZEB_CLE_EMAIL(std::string, CC, CC)
ZEB_CLE_EMAIL(std::string, CCo, BCC)
ZEB_CLE_EMAIL(std::string, EmailRemetente, SenderEmail)
ZEB_CLE_EMAIL(std::string, Mensagem, Message)
ZEB_CLE_EMAIL(int, Porta, Port)
ZEB_CLE_EMAIL(std::string, Senha, Password)
ZEB_CLE_EMAIL(std::string, ServidorSmtp, Server)
ZEB_CLE_EMAIL(std::string, Usuario, Login)
ZEB_CLE_EMAIL(int, TimeOut, Timeout)
#undef ZEB_CLE_EMAIL

std::string TzebEmailSettings::GetEmailDestinatario() { return fEmailDestinatario; }
void TzebEmailSettings::setEmailDestinatario(const std::string& v) { fEmailDestinatario = v; }

}  // namespace zebCleType

// The file is read before SetText runs, so a read that raises leaves the list as it was.
void TzebCertStringCLe::LoadFromFile(const std::string& path) { SetText(LoadTextFile(path)); }

}  // namespace zeb
