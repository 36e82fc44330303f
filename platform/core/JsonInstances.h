// The JSON library's classes are made once, in JsonInstances.cpp, instead of again in every
// file that reads scene data or writes reports (nearly all of them): each of those files
// compiles in about half the time, and a debug build's parser and report writer, which
// every scene load and every trace line go through, run optimised.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

// What Json::parse reads: a std::string, characters in memory (a literal, a pointer and a
// length), and a stream.
#define MOTOVIA_JSON_FROM_STRING \
  nlohmann::detail::iterator_input_adapter<std::string::const_iterator>
#define MOTOVIA_JSON_FROM_CHARS nlohmann::detail::iterator_input_adapter<const char*>
#define MOTOVIA_JSON_FROM_STREAM nlohmann::detail::input_stream_adapter

// The reader's and the writer's classes of the JSON type J; KEYWORD is `extern` for the
// declarations below and empty for the definitions in JsonInstances.cpp. (The mutable
// iterator cannot be made whole: its conversions from the constant one do not compile.)
#define MOTOVIA_JSON_PARTS(KEYWORD, J)                                          \
  KEYWORD template class nlohmann::detail::iter_impl<const J>;                  \
  KEYWORD template class nlohmann::detail::serializer<J>;                       \
  KEYWORD template class nlohmann::detail::json_sax_dom_parser<J>;              \
  KEYWORD template class nlohmann::detail::json_sax_dom_callback_parser<J>;     \
  KEYWORD template class nlohmann::detail::lexer<J, MOTOVIA_JSON_FROM_STRING>;  \
  KEYWORD template class nlohmann::detail::lexer<J, MOTOVIA_JSON_FROM_CHARS>;   \
  KEYWORD template class nlohmann::detail::lexer<J, MOTOVIA_JSON_FROM_STREAM>;  \
  KEYWORD template class nlohmann::detail::parser<J, MOTOVIA_JSON_FROM_STRING>; \
  KEYWORD template class nlohmann::detail::parser<J, MOTOVIA_JSON_FROM_CHARS>;  \
  KEYWORD template class nlohmann::detail::parser<J, MOTOVIA_JSON_FROM_STREAM>;

// The game's own, key order kept (Json), and the plain one some settings files use.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::basic_json<>;
MOTOVIA_JSON_PARTS(extern, nlohmann::ordered_json)
MOTOVIA_JSON_PARTS(extern, nlohmann::json)
