// E-mail to the recipient: the recipient file of a note (and its printed PDF), files the
// host names, and the cancellation document of a note. The copies that are attached are
// made in a folder of their own for each call (mode 0700, in the temporary folder) and
// removed with it whatever happens.
#include <vector>

#include "core/zebNFe.h"
#include "core/zebNFeXMLLogs.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The key names the files that are looked for and attached: the 44 digits of a key only.
void ChecarChave(const std::string& aChave, const std::string& aPathLog) {
    // The key becomes part of file names, so a text with a slash or a dot must not get through,
    // even when it has 44 characters.
    if (Length(aChave) != 44 || !IsDigits(aChave))
        throw EzebNFeCheckParams("Chave de acesso inválida: %s", {aChave}, aPathLog);
}

// The order of the candidates is their precedence. An empty result means that none exists, and
// each caller turns that into its own exception.
std::string ArquivoExistente(const std::vector<std::string>& aCandidatos) {
    for (const std::string& a : aCandidatos)
        if (FileExists(a)) return a;
    return "";
}

// SendEmail takes its attachments as one text, so the paths are joined with one on each line.
std::string Linhas(const std::vector<std::string>& aItens) {
    TStringList l;
    for (const std::string& i : aItens) l.Add(i);
    return l.Text();
}

}  // namespace

void TzebNFe::EnviarNotaDestinatario(const std::string& aIDNFe, const std::string& aLogEnvio,
                                     const std::string& aLogRecibo) {
    Operacao("EnviarNotaDestinatario", [&] {
        const std::string dir = DiretorioLogErro();
        UpdateNFeData();
        // The mail settings and the key are tested before the folder is made, so a call that
        // cannot succeed leaves nothing behind.
        ChecarConfiguracoesEmail();
        ChecarChave(aIDNFe, dir);
        // The folder goes away with this object, so it has to stay in scope until SendEmail has
        // returned.
        TPastaAnexos pasta(DiretorioTemporario(), dir);
        const std::string xml = pasta / (aIDNFe + "-nfe.xml");
        // One log is enough to choose building over copying. With the send log alone,
        // GerarXMLEnvioDestinatario throws because the query log is required.
        if (!aLogEnvio.empty() || !aLogRecibo.empty()) {
            GerarXMLEnvioDestinatario(aIDNFe, aLogEnvio, aLogRecibo, xml);
        } else {
            const std::string destino = IncludeTrailingPathDelimiter(DiretorioXmlDestinatario()) + aIDNFe;
            // The plain .xml name wins when both files exist. The copy is named -nfe.xml in either
            // case, so the recipient sees one form of name.
            const std::string origem = ArquivoExistente({destino + ".xml", destino + "-nfe.xml"});
            if (origem.empty())
                throw EzebNFeException("Xml da NFe: %s na pasta XMLDestinatário não encontrado.", {aIDNFe}, dir);
            CopiaArquivo(origem, xml);
        }
        const char* naoEncontrado = "Arquivo não Encontrado: %s ";
        // The builder's returned text is ignored above; it is the file that gets attached, so its
        // presence is tested here for both ways of obtaining it.
        if (!FileExists(xml)) throw EzebFileNotFoundException(naoEncontrado, {xml}, dir);
        std::vector<std::string> anexos{xml};
        if (AnexarDanfePDF()) {
            const std::string pdf = pasta / (aIDNFe + ".pdf");
            // When the PDF is wanted but no exporter is installed the call fails, and no mail goes
            // out without it.
            if (!NFeAnexos().ExportarDanfePdf)
                throw EzebNFeException("A exportação do DANFE em PDF não está disponível.", dir);
            // The PDF is made from the very file that is attached, so the two show the same note.
            NFeAnexos().ExportarDanfePdf(*this, GetGovUtils().LoadFromFile(xml), pdf);
            if (!FileExists(pdf)) throw EzebFileNotFoundException(naoEncontrado, {pdf}, dir);
            anexos.push_back(pdf);
        }
        const std::string para = EmailSettings().GetEmailDestinatario();
        // A failure to send becomes this component's own exception with the address in it; the
        // text of the first exception is not carried over.
        try {
            GetGov().SendEmail(para, Linhas(anexos));
        } catch (const std::exception&) {
            throw EzebNFeEnviarNotaDestinatarioException("Erro ao enviar e-mail ao destinatário: %s", {para}, dir);
        }
    });
}

// The host's files are attached from where they are, with no folder or copies. The order in the
// mail is PDF, XML, then the extra files.
void TzebNFe::EnviarNotaDestinatarioAnexos(const std::string& aArquivoPDF, const std::string& aArquivoXML,
                                           const std::string& aOutros) {
    Operacao("EnviarNotaDestinatarioAnexos", [&] {
        const std::string dir = DiretorioLogErro();
        UpdateNFeData();
        std::vector<std::string> anexos;
        for (const std::string& a : {aArquivoPDF, aArquivoXML})
            if (!a.empty()) anexos.push_back(a);
        if (!Trim(aOutros).empty()) {
            // The extra files come as one comma-separated text, so a file name that contains a
            // comma would be split. They are tested first, and a missing one is reported before a
            // missing PDF or XML.
            const TStringList outros = GetGovUtils().ParseString(aOutros, ",");
            for (const std::string& item : outros.Items()) {
                if (!FileExists(item))
                    throw EzebNFeCheckParams("Arquivo %s não encontrado para anexar ao email.", {item}, dir);
                anexos.push_back(item);
            }
        }
        // Extra files alone are not enough: the PDF or the XML has to be given.
        if (aArquivoPDF.empty() && aArquivoXML.empty())
            throw EzebCheckParams("É necessário informar pelo menos um arquivo para Anexar no Email", dir);
        if (!aArquivoPDF.empty() && !FileExists(aArquivoPDF))
            throw EzebFileNotFoundException("Arquivo: [%s] PDF da danfe não foi encontrado", {aArquivoPDF}, dir);
        if (!aArquivoXML.empty() && !FileExists(aArquivoXML))
            throw EzebFileNotFoundException("Arquivo: [%s] XML da NFe não foi encontrado", {aArquivoXML}, dir);
        try {
            GetGov().SendEmail(EmailSettings().GetEmailDestinatario(), Linhas(anexos));
        } catch (const Exception& e) {
            throw EzebNFeEnviarNotaDestinatarioException("Erro ao enviar e-mail ao destinatário: " + e.Message(), dir);
        }
    });
}

void TzebNFe::EnviarNotaCanceladaDestinatario(const std::string& aIDNFe, const std::string& aLogPedCanc,
                                              const std::string& aLogRetCanc,
                                              const std::string& aEmailDestinatario) {
    Operacao("EnviarNotaCanceladaDestinatario", [&] {
        using E = EzebNFeEnviarNotaCanceladaDestinatario;
        const std::string dir = DiretorioLogErro();
        ChecarChave(aIDNFe, dir);
        TPastaAnexos pasta(DiretorioTemporario(), dir);
        const std::string destino = IncludeTrailingPathDelimiter(DiretorioXmlDestinatario());
        const std::string can = aIDNFe + "-can.xml", caneve = aIDNFe + "-caneve.xml";
        if (aLogPedCanc.empty() && aLogRetCanc.empty()) {
            // The -can name is preferred over -caneve. The copy keeps its source's name, which the
            // search before sending relies on.
            const std::string origem = ArquivoExistente({destino + can, destino + caneve});
            if (origem.empty())
                throw EzebNFeException("Xml de Cancelamento da NFe: %s não foi encontrado na pasta XMLDestinatário.",
                                       {aIDNFe}, dir);
            CopiaArquivo(origem, pasta / ExtractFileName(origem));
        } else {
            // Once one log is given both are needed, since an empty path fails FileExists just as
            // a wrong one does.
            if (!FileExists(aLogPedCanc) || !FileExists(aLogRetCanc))
                throw E("O Log informado está errado ou inválido.", dir);
            const std::string pedido = TzebNFeXMLLogs::LoadLog(aLogPedCanc, DiretorioLog());
            std::string evento;
            // An evento element under whatever namespace prefix marks the event layout and selects
            // the -caneve name. A request without one gets -can.
            const bool ehEvento = GetGovUtils().XPathSelectSingleNode(pedido, "//*[local-name()=\"evento\"]",
                                                                       evento, "", false);
            const std::string nome = ehEvento ? caneve : can;
            GerarXMLCancelamentoDestinatario(aIDNFe, GetGovUtils().LoadFromFile(aLogPedCanc),
                                             GetGovUtils().LoadFromFile(aLogRetCanc), pasta / nome);
            // An event document is also kept in the recipient folder, where a later call without
            // logs can find it.
            if (ehEvento) CopiaArquivo(pasta / nome, destino + nome);
        }
        // The address passed in takes precedence over the configured one, which is read only when
        // the argument is empty.
        const std::string para = !aEmailDestinatario.empty() ? aEmailDestinatario : EmailSettings().GetEmailDestinatario();
        if (para.empty())
            throw E("O endereço de email do destinatário deve ser preenchido antes de executar o envio.", dir);
        // The document prepared above: the old layout's when there is one, else the event's.
        const std::string anexo = ArquivoExistente({pasta / can, pasta / caneve});
        if (anexo.empty()) throw EzebFileNotFoundException("Arquivo não Encontrado: %s ", {pasta / can}, dir);
        try {
            GetGov().SendEmail(para, anexo);
        } catch (const std::exception&) {
            throw E("Erro ao enviar e-mail ao destinatário: %s", {para}, dir);
        }
    });
}

}  // namespace zeb
