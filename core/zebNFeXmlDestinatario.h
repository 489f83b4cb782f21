#pragma once
// The documents delivered to the recipient once the tax authority has answered: the signed
// request joined with the answer in one XML file, built from the request and answer logs.
//   TzebNFeXmlDestinatario                    nfeProc of an authorised or denied note
//   TzebNFeXmlCancelamentoDestinatario        procCancNFe (cancellation, old layout)
//   TzebNFeEventoXmlCancelamentoDestinatario  procEventoNFe of a cancellation event
//   TzebNFeEventoXmlManifestacaoDestinatario  procEventoNFe of a recipient manifestation
//   TzebNFeInutilizacaoDestinatario           ProcInutNFe of a voided number range
// Each builder checks that the answer accepts the request and fills a template whose first
// "%s" takes the request element and the second the answer element. Builders are
// short-lived: set the properties, build once, free.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "core/zebNFeType.h"
#include "core/zebNFeXMLLogs.h"

namespace zeb {

// Writes a recipient document as UTF-8 lines without BOM (through a renamed temporary file);
// when that fails, through the server; when both fail, a plain Exception with the first
// failure's message.
void SalvarXmlDestinatarioEmArquivo(const std::string& aDocumento, const std::string& aArquivo);

#define ZEB_DEST_PROP(Type, Name, Field)                \
public:                                                 \
    const Type& Name() const { return Field; }          \
    void Set##Name(const Type& v) { Field = v; }

class TzebNFeXmlDestinatario {
public:
    TzebNFeXmlDestinatario() = default;

    // The send log holding the signed note; the receipt-query log (protocols are read from
    // it when set); the note-query log or synchronous answer (used otherwise). Each a file
    // name or the content itself.
    ZEB_DEST_PROP(std::string, LogEnvio, FLogEnvio)
    ZEB_DEST_PROP(std::string, LogConsRec, FLogConsRec)
    ZEB_DEST_PROP(std::string, LogConsChave, FLogConsChave)
    ZEB_DEST_PROP(std::string, ChaveNFe, FChaveNFe)
    // Full name of the file to write; empty: none.
    ZEB_DEST_PROP(std::string, SalvarComo, FSalvarComo)
    // The recipient folder (also holds the index files) and the log folder.
    ZEB_DEST_PROP(std::string, DiretorioXmlDestinatario, FDiretorioXmlDestinatario)
    ZEB_DEST_PROP(std::string, DiretorioLog, FDiretorioLog)
    ZEB_DEST_PROP(std::string, Template, FTemplate)
    // False: the document is returned and nothing is written or deleted.
    ZEB_DEST_PROP(bool, SalvarLogsEmDisco, FSalvarLogsEmDisco)

    // Builds the document of ChaveNFe, writes it to SalvarComo and deletes the key's index
    // file. Returns the document, or the reason written to an "Erro-" file.
    std::string GerarXmlDestinatario();
    // Builds every document of a receipt number (15 digits) or of one key (44 digits),
    // each under its own name in the recipient folder. Returns "".
    std::string GerarXmlDestinatario(const std::string& aNumDoc, const std::string& aPathLog);

    TOnXmlDestinatarioEvent OnXmlDestinatario;

private:
    std::string GerarUma(const std::string& aPathLog);
    // GerarUma; its failure as an EzebNFeXmlDestinatario that names the key.
    std::exception_ptr GerarComFalha(const std::string& aPathLog);
    std::string MontarXmlDestinatario(const std::string& aChave, const std::string& aPathLog);
    std::string NotaDasCopias(const std::string& aChave, const std::string& aPathLog,
                              const std::function<bool(const std::string&)>& aAceita);
    std::string ProtocoloLogConsChave(const std::string& aPathLog);
    std::string ArquivoErro(const std::string& aChave) const;
    // The send log named by the index file of the number; "" when there is no index file.
    std::string LogEnvioDoIndice(const std::string& aNumero, const std::string& aPathLog) const;
    // Every send log the index file names, newest first (a key sent again in another lot
    // keeps the earlier logs on further lines); empty when there is no index file.
    std::vector<std::string> LogsEnvioDoIndice(const std::string& aNumero, const std::string& aPathLog) const;
    void ExcluirIndice(const std::string& aNumero) const;
    void GerarDoRecibo(const std::string& aRecibo, const std::string& aPathLog);
    void GerarDaChave(const std::string& aChave, const std::string& aPathLog);
    void SalvarEmArquivo(const std::string& aDocumento);

    std::string FLogEnvio, FLogConsRec, FLogConsChave, FChaveNFe, FSalvarComo;
    std::vector<std::string> FLogsAnteriores;  // the earlier send logs of the key's index
    std::string FDiretorioXmlDestinatario, FDiretorioLog, FTemplate;
    bool FSalvarLogsEmDisco = true;
    TzebNFeXMLLogs FLogs;  // the logs read by the build under way, each parsed once
};

// What the cancellation and manifestation builders share: the Id, the template, the
// error-log directory, and the request and return they were given (checked by their
// setters, kept without XML declaration and line breaks).
class TzebNFeDestinatarioPedidoRetorno {
    ZEB_DEST_PROP(std::string, IdNFe, FIdNFe)
    ZEB_DEST_PROP(std::string, Template, FTemplate)
    ZEB_DEST_PROP(std::string, PathLog, FPathLog)

protected:
    std::string FIdNFe, FTemplate, FPathLog, FPedido, FRetorno;
};

// IdNFe: the key.
class TzebNFeXmlCancelamentoDestinatario : public TzebNFeDestinatarioPedidoRetorno {
public:
    // A cancellation request (with infCanc) and its return (retCancNFe).
    const std::string& LogPedCanc() const { return FPedido; }
    void SetLogPedCanc(const std::string& v);
    const std::string& LogRetCanc() const { return FRetorno; }
    void SetLogRetCanc(const std::string& v);

    std::string GerarXmlCancelamentoDestinatario();
};

// IdNFe: the event Id without "ID", "110111" + key + "01".
class TzebNFeEventoXmlCancelamentoDestinatario : public TzebNFeDestinatarioPedidoRetorno {
public:
    // The evento element of the request; the return (its retEvento element is kept).
    const std::string& LogPedCanc() const { return FPedido; }
    void SetLogPedCanc(const std::string& v);
    const std::string& LogRetCanc() const { return FRetorno; }
    void SetLogRetCanc(const std::string& v);

    std::string GerarXmlCancelamentoDestinatario();
};

// IdNFe: event code + key + "01".
class TzebNFeEventoXmlManifestacaoDestinatario : public TzebNFeDestinatarioPedidoRetorno {
public:
    // "210200", "210210", "210220" or "210240"; set it before the request log.
    ZEB_DEST_PROP(std::string, TipoEvento, FTipoEvento)
    const std::string& LogPedMan() const { return FPedido; }
    void SetLogPedMan(const std::string& v);
    const std::string& LogRetMan() const { return FRetorno; }
    void SetLogRetMan(const std::string& v);

    std::string GerarXmlManifestacaoDestinatario(const std::string& aPathLog);

private:
    std::string FTipoEvento;
};

class TzebNFeInutilizacaoDestinatario {
public:
    ZEB_DEST_PROP(std::string, IdInut, FIdInut)
    ZEB_DEST_PROP(std::string, LogPedInut, FLogPedInut)
    ZEB_DEST_PROP(std::string, LogRetInut, FLogRetInut)
    ZEB_DEST_PROP(std::string, Template, FTemplate)

    std::string GerarXmlInutilizacaoDestinatario(const std::string& aPathLog);

private:
    std::string FIdInut, FLogPedInut, FLogRetInut, FTemplate;
};

#undef ZEB_DEST_PROP

// The cancellation document (an event's or the old layout's, by the request) and the
// voided-range document, from their request and return logs (file names or contents);
// written to aSalvarComo when it is not empty. The template comes from the built-in
// templates from vm50a on, else from aDiretorioTemplates + aUF.
std::string GerarXMLCancelamentoDestinatario(
    const std::string& aIDNFe, const std::string& aLogPedCanc, const std::string& aLogRetCanc,
    const std::string& aDiretorioLog, const std::string& aDiretorioTemplates,
    const std::string& aUF, const std::string& aDiretorioXmlDestinatario,
    const std::string& aSalvarComo, TVersaoManual aVersaoManual, const std::string& aPathLog);
std::string GerarXmlInutilizacaoDestinatario(
    const std::string& aIdInut, const std::string& aLogPedInut, const std::string& aLogRetInut,
    const std::string& aDiretorioLog, const std::string& aDiretorioTemplates,
    const std::string& aUF, const std::string& aDiretorioXmlDestinatario,
    const std::string& aSalvarComo, TVersaoManual aVersaoManual, const std::string& aPathLog);

}  // namespace zeb
