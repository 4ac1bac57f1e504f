/// The JSON types by name only, for headers. json.h defines them.
#pragma once

#include <rapidjson/fwd.h>

class NorvastaMemoryPoolAllocator;

using JSONValue = rapidjson::GenericValue<rapidjson::UTF8<char>, NorvastaMemoryPoolAllocator>;
using JSONDocument =
    rapidjson::GenericDocument<rapidjson::UTF8<char>, NorvastaMemoryPoolAllocator, rapidjson::CrtAllocator>;
