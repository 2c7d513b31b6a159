#pragma once

#include "app_export.h"

class SqliteConnection;

// The values of the record cache's documents that the owner's figures add up, as virtual columns of data_cache
// ("doc_" and the document's key: doc_total is the document's "total"), with one covering index per table read, so
// that a sum or a group-by over a year of sales reads index entries instead of decoding each document. A column is
// computed from the document when a row is written (the index keeps it) and is null where the document is not JSON.
// A flag column is 1 for the JSON true alone, except doc_is_deleted, which is 1 for true or the number 1.
namespace FigureColumns {

// A query names its index (INDEXED BY), so that it never falls back to decoding the documents.
inline constexpr auto kSalesIndex = "idx_data_cache_sale_figures";           // by doc_date
inline constexpr auto kSaleLinesIndex = "idx_data_cache_sale_line_figures";  // by doc_sale_id
inline constexpr auto kSaleIdsIndex = "idx_data_cache_sale_ids";             // by record_id

// Adds the columns and indexes a file lacks.
APP_EXPORT void add(SqliteConnection& connection);

}  // namespace FigureColumns
