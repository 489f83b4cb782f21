// How a host fills a note through the typed document model instead of naming dataset
// fields: set the component, add a note, fill its groups, ask for the XML.
#include <iostream>

#include "core/zebNFeException.h"
#include "typed/zebNFeDataSetsTipado.h"

// The note is filled through references into the model, so what each setter writes is what
// GerarXML prints at the end. The optional first argument replaces the dictionary path; the
// default is relative, so it is found only when the program runs from the directory that holds
// templates.
int main(int argc, char** argv) {
    zeb::TzebNFeDataSetsTipado modelo;  // layout 4.00; date-times with "-03:00"
    modelo.SetFVersaoEsquema(zeb::pl_009k);
    modelo.SetFXmlDicionario(argc > 1 ? argv[1] : "templates/Conversor/NFeDataSets.xml");
    try {
        zeb::NotaFiscal& nota = modelo.NotasFiscais().Add();
        zeb::TNFe& nfe = nota.NFe();
        nfe.infNFe().SetFVersao(4);
        zeb::TIde& ide = nfe.Ide();
        // 35 is the code of São Paulo. It has to agree with the issuer's UF "SP" and with the
        // first two digits of the municipality code 3550308 used below.
        ide.SetFcUF(35);
        ide.SetFcNF(10203040);
        ide.SetFnatOp("VENDA");
        // Model 65 is the consumer note, NFC-e. The print format, the final consumer and the
        // in-person sale set below go with it, so a change to model 55 means revisiting those
        // fields too.
        ide.SetFmodelo(65);
        ide.SetFserie(1);
        ide.SetFnNF(1);
        ide.SetFdhEmi(zeb::Now());
        ide.SetFtpNF(zeb::tnSaida);
        ide.SetFidDest(zeb::doInterna);
        ide.SetFcMunFG(3550308);
        ide.SetFtpImp(zeb::tiNFCe);
        ide.SetFtpEmis(zeb::teNormal);
        ide.SetFtpAmb(zeb::taHomologacao);
        ide.SetFfinNFe(zeb::fnNormal);
        ide.SetFindFinal(zeb::cfConsumidorFinal);
        ide.SetFindPres(zeb::pcPresencial);
        ide.SetFprocEmi(zeb::peAplicativoContribuinte);
        ide.SetFverProc("uso-tipado 1.0");
        zeb::TEmit& emit = nfe.Emit();
        emit.SetFCNPJCPF("12345678000195");
        emit.SetFxNome("EMPRESA TESTE LTDA");
        emit.EnderEmit().SetFxLgr("RUA UM");
        emit.EnderEmit().SetFnro("100");
        emit.EnderEmit().SetFxBairro("CENTRO");
        emit.EnderEmit().SetFcMun(3550308);
        emit.EnderEmit().SetFxMun("SAO PAULO");
        emit.EnderEmit().SetFUF("SP");
        emit.EnderEmit().SetFCEP(1001000);  // written as "01001000"
        emit.SetFIE("111222333444");
        emit.SetFCRT(zeb::crtRegimeNormal);

        zeb::TDetCollectionItem& item = nfe.Det().New();  // opens the item
        zeb::TProd& prod = item.Prod();
        prod.SetFnItem(1);
        prod.SetFcProd("0001");
        prod.SetFcEAN("SEM GTIN");
        prod.SetFxProd("PRODUTO");
        prod.SetFNCM("61091000");
        prod.SetFCFOP("5102");
        prod.SetFuCom("UN");
        prod.SetFqCom(zeb::TDecimal(1));
        prod.SetFvUnCom(10);
        // Quantity 1 times unit price 10 gives 10. The same 10 returns in the product total, the
        // note total and the payment, so a new price or a second item must be carried through to
        // all of them.
        prod.SetFvProd(zeb::TDecimal(10));
        prod.SetFcEANTrib("SEM GTIN");
        prod.SetFuTrib("UN");
        prod.SetFqTrib(zeb::TDecimal(1));
        prod.SetFvUnTrib(10);
        prod.SetFIndTot(zeb::itSomaTotalNFe);
        // The item's taxes have only codes, with no base, rate or amount, which is why the tax
        // totals below are zero.
        item.Imposto().ICMS().SetForig(zeb::oeNacional);
        item.Imposto().ICMS().SetFCST(zeb::cst40);
        item.Imposto().PIS().SetFCST(zeb::pis07);
        item.Imposto().COFINS().SetFCST(zeb::cof07);

        zeb::TICMSTot& total = nfe.Total().ICMSTot();
        // The braced list deduces a single pointer-to-member type, so a setter can join it only if
        // its signature matches the others exactly. The two totals that are not zero are left out
        // and set after the loop.
        for (auto zero : {&zeb::TICMSTot::SetFvBC, &zeb::TICMSTot::SetFvICMS, &zeb::TICMSTot::SetFvICMSDeson,
                          &zeb::TICMSTot::SetFvFCP, &zeb::TICMSTot::SetFvBCST, &zeb::TICMSTot::SetFvST,
                          &zeb::TICMSTot::SetFvFCPST, &zeb::TICMSTot::SetFvFCPSTRet, &zeb::TICMSTot::SetFvFrete,
                          &zeb::TICMSTot::SetFvSeg, &zeb::TICMSTot::SetFvDesc, &zeb::TICMSTot::SetFvII,
                          &zeb::TICMSTot::SetFvIPI, &zeb::TICMSTot::SetFvIPIDevol, &zeb::TICMSTot::SetFvPIS,
                          &zeb::TICMSTot::SetFvCOFINS, &zeb::TICMSTot::SetFvOutro})
            (total.*zero)(zeb::TDecimal(0));
        total.SetFvProd(zeb::TDecimal(10));
        // Products 10, plus freight, insurance and other charges 0, minus discount 0, gives 10.
        total.SetFvNF(zeb::TDecimal(10));
        nfe.Transp().SetFmodFrete(zeb::mfSemFrete);
        // One cash payment covers the whole note total, so there is no change to declare.
        zeb::TpagCollectionItem& pagamento = nfe.pag().New();
        pagamento.SetFtPag(zeb::fpDinheiro);
        pagamento.SetFvPag(zeb::TDecimal(10));

        // The note's infNFe followed by CR LF, ready for TzebNFe::AssinarNota.
        std::cout << nota.GerarXML();
    } catch (const zeb::Exception& e) {
        // Errors go to the error stream, so the standard output carries nothing but the XML and
        // can be redirected to a file.
        std::cerr << e.ClassName() << ": " << e.Message() << "\n";
        return 1;
    }
}
