#pragma once
// The CL-e's transport data, its tables of states and transport modes, and the list that
// holds the certificate name. Setters store values unchanged: trimming, upper-casing and
// validation happen when the request is built.
#include <memory>
#include <string>

#include "core/zebNFeType.h"  // TAmbienteKind, TCertificadoKind, TzebCertStringNFe
#include "core/zebProperty.h"

namespace zeb {

enum TzebSituacaoCleKind { ckEmAberto, ckApresentada, ckBaixada, ckCancelada };

// The 27 state abbreviations and the codes of the non-road transport modes.
inline constexpr const char* ESTADOS[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                          "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                          "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
inline constexpr const char* MODALIDADETRANSP[] = {"F", "D", "AE", "AQ", "O"};

// Exact match ignoring letter case.
bool EhEstado(const std::string& aUF);
bool EhModalidadeTransporte(const std::string& aCodigo);

class TzebCleTransportador {
    ZEB_PROPERTY(std::string, CNPJ, {})
    ZEB_PROPERTY(std::string, CPF, {})
    ZEB_PROPERTY(std::string, Nome, {})
    ZEB_PROPERTY(std::string, Fantasia, {})
};

class TzebCleModRodoviario {
    ZEB_PROPERTY(std::string, PlacaVeiculo, {})
    ZEB_PROPERTY(std::string, UFVeiculo, {})
    ZEB_PROPERTY(std::string, PlacaCarreta, {})
    ZEB_PROPERTY(std::string, UFCarreta, {})
    ZEB_PROPERTY(std::string, PlacaCarreta2, {})
    ZEB_PROPERTY(std::string, UFCarreta2, {})
};

class TzebCleModOutro {
    ZEB_PROPERTY(std::string, Modalidade, {})
    ZEB_PROPERTY(std::string, UFTransporte, {})
    ZEB_PROPERTY(std::string, IdentMeioTransporte, {})
};

// Holder of the two mutually exclusive mode descriptions. Assigning one copies its values
// into the held object, so the host keeps what it passed.
class TzebCleModalidade {
public:
    TzebCleModalidade();
    TzebCleModalidade(const TzebCleModalidade& o);
    TzebCleModalidade& operator=(const TzebCleModalidade& o);

    TzebCleModRodoviario& Rodoviario() { return *fRodoviario; }
    const TzebCleModRodoviario& Rodoviario() const { return *fRodoviario; }
    void SetRodoviario(const TzebCleModRodoviario& value) { *fRodoviario = value; }
    TzebCleModOutro& Outro() { return *fOutro; }
    const TzebCleModOutro& Outro() const { return *fOutro; }
    void SetOutro(const TzebCleModOutro& value) { *fOutro = value; }

private:
    std::unique_ptr<TzebCleModRodoviario> fRodoviario;
    std::unique_ptr<TzebCleModOutro> fOutro;
};

class TzebVelkor;

namespace zebCleType {

// The CL-e's e-mail settings: every value but EmailDestinatario is kept in the e-mail
// settings of this object's own server object (created on first access), read and written
// anew on each access. The component never sends e-mail; the values are stored and loaded
// through its configuration file.
class TzebEmailSettings {
public:
    TzebEmailSettings();
    virtual ~TzebEmailSettings();
    TzebEmailSettings(const TzebEmailSettings&) = delete;
    TzebEmailSettings& operator=(const TzebEmailSettings&) = delete;

    virtual std::string GetAssunto();
    virtual bool GetAutenticacao();
    virtual std::string GetCC();
    virtual std::string GetCCo();
    virtual std::string GetEmailDestinatario();
    virtual std::string GetEmailRemetente();
    virtual std::string GetMensagem();
    virtual int GetPorta();
    virtual std::string GetSenha();
    virtual std::string GetServidorSmtp();
    virtual std::string GetUsuario();
    virtual int GetTimeOut();
    virtual void SetAssunto(const std::string& v);
    virtual void SetAutenticacao(bool v);
    virtual void SetCC(const std::string& v);
    virtual void SetCCo(const std::string& v);
    virtual void setEmailDestinatario(const std::string& v);
    virtual void SetEmailRemetente(const std::string& v);
    virtual void SetMensagem(const std::string& v);
    virtual void SetPorta(int v);
    virtual void SetSenha(const std::string& v);
    virtual void SetServidorSmtp(const std::string& v);
    virtual void SetUsuario(const std::string& v);
    virtual void SetTimeOut(int v);

private:
    TzebVelkor& Gov();
    std::unique_ptr<TzebVelkor> fGov;
    std::string fEmailDestinatario;
};

}  // namespace zebCleType

// The list holding TzebCle's certificate name: assigning its whole text (SetText or
// LoadFromFile) fires OnSetText once; single-line changes do not.
class TzebCertStringCLe : public TzebCertStringNFe {
public:
    void LoadFromFile(const std::string& path);
};

}  // namespace zeb
