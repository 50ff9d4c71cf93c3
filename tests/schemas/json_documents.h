// The schema check of kestravac's JSON: a test hands every document it
// reads, and once the test has ended, run_with_schema_check.py validates
// each one against the shipped schema (fleet/schemas/) with
// python3-jsonschema. A test program that hands documents is registered
// with kestrava_add_gtest(... JSON_DOCUMENTS), which runs it so.
// Portable: no Windows header.
#pragma once

#include <string>

namespace kestrava::test {

enum class JsonSchema {
    Status,               // kestravac status --json
    History,              // kestravac history --json
    LastServiceChange,    // the value of status's "last_service_change"
};

// Hands the document to the check. Fails the test when there is no check
// to take it (the program was not run through run_with_schema_check.py)
// or the document could not be written.
void HandToSchemaCheck(JsonSchema schema, const std::string& document);

}  // namespace kestrava::test
