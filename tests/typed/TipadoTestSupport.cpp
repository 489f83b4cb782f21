#include "TipadoTestSupport.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "support/zebTestSupport.h"

namespace zeb::test {

const TPassos kPaisPadrao = {{"xPais_C15", "BRASIL"}, {"cPais_C14", "1058"}, {"xPais_E15", "BRASIL"}, {"cPais_E14", "1058"}};

void PreencherComSetCampo(TzebNFeDataSetsTipado& aComp, NotaFiscal& aNota, const TPassos& aPassos) {
    for (const auto& [campo, valor] : aPassos) {
        if (campo != "+")
            aComp.SetCampo(campo, valor);
        else if (valor == "ITEM")
            aNota.Documento().IncluirItem();
        else
            aNota.Documento().IncluirPart(valor);
    }
}

namespace {

// The string values of an XPath over the schema file.
std::vector<std::string> Valores(const std::string& aArquivo, const std::string& aXPath) {
    std::vector<std::string> valores;
    const std::string texto = ReadFile(ReferenceSchemaDir() + aArquivo);
    xmlDocPtr doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return valores;
    xmlXPathContextPtr ctx = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(ctx, BAD_CAST "xs", BAD_CAST "http://www.w3.org/2001/XMLSchema");
    if (xmlXPathObjectPtr r = xmlXPathEvalExpression(BAD_CAST aXPath.c_str(), ctx)) {
        for (int i = 0; r->nodesetval && i < r->nodesetval->nodeNr; ++i) {
            xmlChar* v = xmlNodeGetContent(r->nodesetval->nodeTab[i]);
            valores.emplace_back(reinterpret_cast<char*>(v));
            xmlFree(v);
        }
        xmlXPathFreeObject(r);
    }
    xmlXPathFreeContext(ctx);
    xmlFreeDoc(doc);
    return valores;
}

}  // namespace

std::set<std::string> EnumeracaoDoEsquema(const std::string& aCaminho) {
    std::string xpath;
    for (size_t i = 0, j; i <= aCaminho.size(); i = j + 1) {
        j = aCaminho.find('/', i);
        if (j == std::string::npos) j = aCaminho.size();
        xpath += "//xs:element[@name='" + aCaminho.substr(i, j - i) + "']";
    }
    xpath = "(" + xpath + ")[1]";
    std::set<std::string> valores;
    for (auto& v : Valores("leiauteNFe_v4.00.xsd", xpath + "//xs:enumeration/@value")) valores.insert(v);
    for (const auto& tipo : Valores("leiauteNFe_v4.00.xsd", xpath + "/@type"))
        for (const char* arquivo : {"leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd"})
            for (auto& v : Valores(arquivo, "//xs:simpleType[@name='" + tipo + "']//xs:enumeration/@value"))
                valores.insert(v);
    return valores;
}

std::vector<std::string> CodigosForaDoEsquema(std::span<const TTabelaEsquema> aTabelas) {
    std::vector<std::string> fora;
    for (const auto& t : aTabelas) {
        const auto admitidos = EnumeracaoDoEsquema(t.Elemento);
        if (admitidos.empty()) fora.push_back(std::string(t.Nome) + ": no enumeration in the schema");
        for (const TCodigo& c : t.Tabela)
            if (*c.Codigo && !admitidos.count(c.Codigo)) fora.push_back(std::string(t.Nome) + "=" + c.Codigo);
    }
    return fora;
}

const char kChaveReferenciada[] = "35240512345678000195550010000000011102030405";

void PreencheCabecalho(TNFe& nfe) {
    TIde& ide = nfe.Ide();
    ide.SetFcUF(35);
    ide.SetFcNF(10203040);
    ide.SetFnatOp("VENDA");
    ide.SetFmodelo(55);
    ide.SetFserie(1);
    ide.SetFnNF(1);
    ide.SetFdhEmi(EncodeDateTime(2024, 5, 10, 10, 0, 0, 0));
    ide.SetFtpNF(tnSaida);
    ide.SetFidDest(doInterna);
    ide.SetFcMunFG(3550308);
    ide.NFref().New().SetFrefNFe(kChaveReferenciada);
    ide.SetFtpImp(tiRetrato);
    ide.SetFtpEmis(teNormal);
    ide.SetFtpAmb(taHomologacao);
    ide.SetFfinNFe(fnNormal);
    ide.SetFindFinal(cfConsumidorFinal);
    ide.SetFindPres(pcPresencial);
    ide.SetFprocEmi(peAplicativoContribuinte);
    ide.SetFverProc("zeb 1.0");

    TEmit& emit = nfe.Emit();
    emit.SetFCNPJCPF("12345678000195");
    emit.SetFxNome("A&B <x>");
    emit.EnderEmit().SetFxLgr("RUA UM");
    emit.EnderEmit().SetFnro("100");
    emit.EnderEmit().SetFxBairro("CENTRO");
    emit.EnderEmit().SetFcMun(3550308);
    emit.EnderEmit().SetFxMun("SAO PAULO");
    emit.EnderEmit().SetFUF("SP");
    emit.EnderEmit().SetFCEP(1001000);
    emit.SetFIE("111222333444");
    emit.SetFCRT(crtRegimeNormal);

    TDest& dest = nfe.Dest();
    dest.SetFCNPJCPF("11222333000181");
    dest.SetFxNome("CLIENTE TESTE SA");
    dest.EnderDest().SetFxLgr("AV BRASIL");
    dest.EnderDest().SetFnro("2000");
    dest.EnderDest().SetFxBairro("JARDIM");
    dest.EnderDest().SetFcMun(3550308);
    dest.EnderDest().SetFxMun("SAO PAULO");
    dest.EnderDest().SetFUF("SP");
    dest.EnderDest().SetFCEP(1402000);
    dest.SetFindIEDest(inNaoContribuinte);

    auto local = [](auto& l, const char* aDocumento, const char* aNome) {
        l.SetFCNPJCPF(aDocumento);
        l.SetFxNome(aNome);
        l.SetFxLgr("RUA DOIS");
        l.SetFnro("5");
        l.SetFxBairro("CENTRO");
        l.SetFcMun(3550308);
        l.SetFxMun("SAO PAULO");
        l.SetFUF("SP");
        l.SetFCEP(4001000);
    };
    local(nfe.Retirada(), "12345678000195", "DEPOSITO");
    local(nfe.Entrega(), "12345678909", "CONSUMIDOR");
    nfe.autXML().New().SetFCNPJCPF("99888777000166");
}

TPassos CabecalhoPassos() {
    TPassos passos = {{"cUF_B02", "35"},         {"cNF_B03", "10203040"},     {"natOp_B04", "VENDA"},
                      {"mod_B06", "55"},         {"serie_B07", "1"},          {"nNF_B08", "1"},
                      {"dhEmi_B09", "2024-05-10T10:00:00-03:00"},           {"tpNF_B11", "1"},
                      {"idDest_B11a", "1"},      {"cMunFG_B12", "3550308"},   {"+", "NREF"},
                      {"refNFe_BA02", kChaveReferenciada},                  {"tpImp_B21", "1"},
                      {"tpEmis_B22", "1"},       {"tpAmb_B24", "2"},          {"finNFe_B25", "1"},
                      {"indFinal_B25a", "1"},    {"indPres_B25b", "1"},       {"procEmi_B26", "0"},
                      {"verProc_B27", "zeb 1.0"}, {"CNPJ_C02", "12345678000195"}, {"xNome_C03", "A&B <x>"},
                      {"xLgr_C06", "RUA UM"},    {"nro_C07", "100"},          {"xBairro_C09", "CENTRO"},
                      {"cMun_C10", "3550308"},   {"xMun_C11", "SAO PAULO"},   {"UF_C12", "SP"},
                      {"CEP_C13", "01001000"},   {"IE_C17", "111222333444"},  {"CRT_C21", "3"},
                      {"CNPJ_E02", "11222333000181"}, {"xNome_E04", "CLIENTE TESTE SA"},
                      {"xLgr_E06", "AV BRASIL"}, {"nro_E07", "2000"},         {"xBairro_E09", "JARDIM"},
                      {"cMun_E10", "3550308"},   {"xMun_E11", "SAO PAULO"},   {"UF_E12", "SP"},
                      {"CEP_E13", "01402000"},   {"indIEDest_E16a", "9"}};
    auto local = [](const std::string& l, const std::string& aCampo, const char* aDocumento, const char* aNome) {
        return TPassos{{aCampo, aDocumento},          {"xNome_" + l + "02b", aNome},
                       {"xLgr_" + l + "03", "RUA DOIS"}, {"nro_" + l + "04", "5"},
                       {"xBairro_" + l + "06", "CENTRO"}, {"cMun_" + l + "07", "3550308"},
                       {"xMun_" + l + "08", "SAO PAULO"}, {"UF_" + l + "09", "SP"},
                       {"CEP_" + l + "10", "04001000"}};
    };
    passos = passos + local("F", "CNPJ_F02", "12345678000195", "DEPOSITO") +
             local("G", "CPF_G02a", "12345678909", "CONSUMIDOR");
    return passos + TPassos{{"+", "autXML"}, {"CNPJ_GA02", "99888777000166"}};
}

TPassos SemCabecalho(const TPassos& aPassos) {
    TPassos resto;
    for (const auto& passo : aPassos) {
        const std::string id = passo.first.substr(passo.first.find('_') + 1);
        if (passo.first == "+" || (id != "A02" && std::string("BCDEFG").find(id[0]) == std::string::npos))
            resto.push_back(passo);
    }
    return resto;
}

std::string PrimeiroInfNFe(const std::string& aLote) { return aLote.substr(0, aLote.find("\r\n")); }

}  // namespace zeb::test
