#pragma once
// Notes of layout 4.00 filled through the typed document model, each beside the same note
// as steps of the datasets road (tests/support/NFeLayout400Notes.h): the fixtures of the
// typed model's tests, the end-to-end test and the benchmark.
#include <string>

#include "support/NFeLayout400Notes.h"
#include "typed/zebNFeDataSetsTipado.h"

namespace zeb::test::tipadas {

// What every new TNFe writes (the country of issuer and recipient, the change), as steps.
extern const TPassos kPadroesDaNota;
extern const char kChaveReferenciada[];

// A model 55 head: identification with a referenced key, issuer (named "A&B <x>"),
// recipient with a CEP beginning with 0, pick-up and delivery places, an authorised party.
void Cabecalho(TNFe& nfe);
TPassos CabecalhoPassos();
// The steps of a note without its head (layout groups B to G and the version).
TPassos SemCabecalho(const TPassos& aPassos);

// The common product of an item (quantity 2 at 10.00) and its steps.
void Produto(TProd& p, int n, const char* aCfop = "5102", const char* aNcm = "84713012");
TPassos ProdutoPassos(int n, const char* aCfop = "5102", const char* aNcm = "84713012");
// ICMS 40 with PIS and COFINS not taxed.
void Isento(TImposto& i, TOrigemMercadoria aOrigem = oeNacional);
TPassos IsentoPassos(const char* aOrigem = "0");
// Two items with ICMS00 and ICMS10 with ST and FCP, each with IPI, PIS and COFINS.
void DoisItensComST(TNFe& nfe);
TPassos DoisItensComSTPassos();
// An export item with its export detail.
void ItemExportado(TNFe& nfe);
TPassos ItemExportadoPassos();
// n items of ICMS00 (the benchmark's note).
void Itens(TNFe& nfe, int aItens);
TPassos ItensPassos(int aItens);

// The totals every note carries: zeros, the products and the note's value.
void Totais(TICMSTot& t, const char* aProd, const char* aNF);
// One payment of that form and value.
void Pagamento(TpagCollection& pag, TFormaPagamento aForma, const char* aValor);

// Whole notes through the typed model alone, and the same notes as steps.
struct TNotaTipada {
    const char* Nome;
    void (*Tipada)(TNFe&);
    TPassos (*Passos)();
    bool Exportacao;  // the export dictionary
};
// Every group the schema admits together: head, two items, totals, carrier with vehicle,
// trailer, two volumes with seals, invoice with two instalments, card and cash with
// change, additional information, purchase, sugar-cane supply, technical responsible and
// intermediary.
void Completa55(TNFe& nfe);
TPassos Completa55Passos();
// An export to a recipient abroad.
void Exportacao(TNFe& nfe);
TPassos ExportacaoPassos();
// NFC-e with a consumer identified by CPF and no address, cash and card with change.
void Consumidor65(TNFe& nfe);
TPassos Consumidor65Passos();
// The same NFC-e without any consumer.
void SemConsumidor65(TNFe& nfe);
TPassos SemConsumidor65Passos();

}  // namespace zeb::test::tipadas
