#pragma once
// What stands for the outside validator control: its interface (properties by dispatch id,
// five methods), its class id in the registry, and a local stand-in registered when this
// library loads. The stand-in opens no connection: in local mode it checks a document
// against the official schemas of the folder it is given, each error one rejection entry;
// client mode and the rules download need the maker's service and raise.
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/objects/zebComServ.h"

namespace zeb {

inline constexpr char CLASS_zebOrmitex[] = "{6C1E2F7A-93B4-4D1B-9E55-0A7D3C8B1F42}";
inline constexpr char IID_IzebOrmitex[] = "{0F4B8D3E-2C61-4A7F-B9D2-5E83A1C7D604}";
inline constexpr char DIID_IzebOrmitexEvents[] = "{B87A51C2-4E0D-4F69-8A13-D2C9F6E4A357}";

enum TzebOrmitexDispId {
    DISPID_Ormitex_Senha = 201,
    DISPID_Ormitex_Login = 202,
    DISPID_Ormitex_Servidor = 203,
    DISPID_Ormitex_ExibirRegrasValidacao = 207,
    DISPID_Ormitex_CodigoProduto = 208,
    DISPID_Ormitex_Estagio = 209,
    DISPID_Ormitex_TemplateHtml = 211,
    DISPID_Ormitex_HeigthHtml = 212,
    DISPID_Ormitex_WidthHtml = 213,
    DISPID_Ormitex_HtmlBaseUrl = 214,
    DISPID_Ormitex_TipoResposta = 215,
    DISPID_Ormitex_TotalRejeicao = 216,
    DISPID_Ormitex_LinguagemResposta = 217,
    DISPID_Ormitex_ModoOperacao = 219,
    DISPID_Ormitex_DiretorioEsquemas = 220,
    DISPID_Ormitex_DiretorioLogErro = 221,
    DISPID_Ormitex_DiretorioTemplates = 222,
    DISPID_Ormitex_DiretorioRegras = 223,
    DISPID_Ormitex_UsuarioProxy = 224,
    DISPID_Ormitex_SenhaProxy = 225,
    DISPID_Ormitex_ServidorProxy = 226,
    DISPID_Ormitex_PortaProxy = 227,
    DISPID_Ormitex_AtualizarRegrasAutomaticamente = 228,
    DISPID_Ormitex_TimeOut = 229,
    DISPID_OrmitexEvents_OnChange = 201,
};

// A property value: integers, WordBools (-1/0) and enumerations as int; texts as strings.
using TOrmitexValue = std::variant<int, std::string>;

// The control's dual interface. Failures raise EServerError with the control's text.
class IzebOrmitex : public virtual IInterface {
public:
    virtual TOrmitexValue GetProperty(int dispId) = 0;
    virtual void SetProperty(int dispId, const TOrmitexValue& value) = 0;
    virtual std::string ValidarXml(const std::string& aXml, const std::string& aDelimitador) = 0;
    virtual void LoadConfig(const std::string& aConfiINI) = 0;
    virtual void SaveConfig(const std::string& aConfiINI) = 0;
    virtual void ShowHtml(const std::string& aJSON) = 0;
    virtual void DownloadRegras() = 0;
};

namespace ormitex {

// The host's viewer of the result page (the path of an HTML file in a private folder);
// without one, ShowHtml raises "not supported on this platform".
using TOrmitexHtmlViewer = std::function<void(const std::string& aArquivoHtml)>;
void SetHtmlViewer(TOrmitexHtmlViewer viewer);

// Registers the stand-in under CLASS_zebOrmitex (done when the library loads); a test may
// register another control in its place and call this to put the stand-in back.
void RegisterStandIn();

}  // namespace ormitex

}  // namespace zeb
