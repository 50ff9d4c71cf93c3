#include "tests/schemas/json_documents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrava::test {

namespace {

// The part of the file name that tells run_with_schema_check.py what to
// validate the document against: a schema file, and a definition in it.
const char* SchemaPart(JsonSchema schema) {
    switch (schema) {
    case JsonSchema::Status: return "kestravac-status";
    case JsonSchema::History: return "kestravac-history";
    case JsonSchema::LastServiceChange: return "kestravac-status.lastServiceChange";
    }
    return "unknown";
}

// The folder as a path this program can open. Under Wine the check names
// a Unix folder, which Windows programs reach through drive Z:.
std::string OpenablePath(std::string folder) {
#ifdef _WIN32
    if (!folder.empty() && folder.front() == '/') {
        for (char& c : folder) {
            c = c == '/' ? '\\' : c;
        }
        folder = "Z:" + folder;
    }
    return folder + "\\";
#else
    return folder + "/";
#endif
}

}  // namespace

void HandToSchemaCheck(JsonSchema schema, const std::string& document) {
    const char* folder = std::getenv("KESTRAVA_JSON_DOCUMENTS");
    if (folder == nullptr || *folder == '\0') {
        ADD_FAILURE() << "KESTRAVA_JSON_DOCUMENTS is not set: no schema check takes this test's JSON. Register the "
                         "test program with kestrava_add_gtest(... JSON_DOCUMENTS), which runs it through "
                         "tests/schemas/run_with_schema_check.py.";
        return;
    }
    // The next free number: the programs a check runs one after the other
    // (a test program run once per filter) share its folder.
    std::string path;
    for (unsigned number = 1; path.empty() || std::filesystem::exists(path); ++number) {
        path = OpenablePath(folder) + std::to_string(number) + "." + SchemaPart(schema) + ".json";
    }
    std::ofstream file(path, std::ios::binary);
    file << document;
    file.close();
    if (!file) {
        ADD_FAILURE() << "could not hand the JSON document to the schema check: writing " << path << " failed";
    }
}

}  // namespace kestrava::test
