// Appending, scanning and serialising print datasets of growing size.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/nucleo/zebSerializer2.h"
#include "platform/runtime/zebStrUtils.h"

namespace {

// Fill writes through positions 0 to 4 of this list, so the order here must match its assignments.
// BM_Scan also looks up one of these names.
const char* const kFields[] = {"nNF", "Item", "ItemCodigo", "ItemDescricao", "ItemVTotal"};

// Adds the column definitions itself, so each benchmark hands it a newly constructed dataset.
// CreateDataSet comes after the definitions and before the field lookups.
void Fill(zeb::TzebDataSet& ds, int rows) {
    ds.SetName("DadosItens");
    for (const char* f : kFields) ds.FieldDefs().Add(f, zeb::ftString, 255);
    ds.CreateDataSet();
    // Looking the fields up once keeps name searches out of the row loop. The pointers must stay
    // valid through every Append and Post.
    std::vector<zeb::TField*> fields;
    for (const char* f : kFields) fields.push_back(&ds.FieldByName(f));
    for (int i = 0; i < rows; ++i) {
        ds.Append();
        fields[0]->SetAsString("123");
        // An integer goes into a string column here. The first row, i = 0, gets item 1 but code
        // PROD-0.
        fields[1]->SetAsInteger(i + 1);
        fields[2]->SetAsString("PROD-" + zeb::IntToStr(i));
        // The escapes are the UTF-8 bytes of two accented letters. A hex escape runs on while hex
        // digits follow, so the letter after the last one must not be a to f.
        fields[3]->SetAsString("Produto de teste com descri\xc3\xa7\xc3\xa3o & detalhes");
        fields[4]->SetAsString("1.234,56");
        ds.Post();
    }
}

void BM_Append(benchmark::State& state) {
    for (auto _ : state) {
        // Building, defining and destroying the dataset all fall inside the timed loop, so small
        // row counts carry more of that fixed cost.
        zeb::TzebDataSet ds;
        Fill(ds, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(ds.RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Append)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Scan(benchmark::State& state) {
    zeb::TzebDataSet ds;
    Fill(ds, static_cast<int>(state.range(0)));
    // One reference serves the whole scan, because its text follows the record that Next moves to.
    zeb::TField& description = ds.FieldByName("ItemDescricao");
    for (auto _ : state) {
        size_t bytes = 0;
        for (ds.First(); !ds.Eof(); ds.Next()) bytes += description.AsString().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Scan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
    zeb::TzebDataSet ds;
    Fill(ds, static_cast<int>(state.range(0)));
    zeb::TDataSource source;
    source.SetDataSet(&ds);
    // Keeps the size of the last packet for the throughput figure; the dataset does not change
    // between iterations.
    size_t bytes = 0;
    for (auto _ : state) {
        std::string packet = zeb::SerializeTDataSourceList({&source});
        bytes = packet.size();
        benchmark::DoNotOptimize(packet.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_Serialize)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Deserialize(benchmark::State& state) {
    zeb::TzebDataSet ds;
    Fill(ds, static_cast<int>(state.range(0)));
    zeb::TDataSource source;
    source.SetDataSet(&ds);
    // Built once before the loop, so only reading the packet back is timed.
    std::string packet = zeb::SerializeTDataSourceList({&source});
    for (auto _ : state) {
        zeb::TDataSourcePacket back = zeb::DeserializeTDataSourceList(packet);
        benchmark::DoNotOptimize(back.DataSets.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * packet.size()));
}
BENCHMARK(BM_Deserialize)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
