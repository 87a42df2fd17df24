/*
 * Decides whether a text is an XML property list of a restricted form by recursive descent,
 * without building any values. The document check goes through the prolog, the root tag, one value
 * and the closing tag, and each step moves one shared position past what it accepted. There is no
 * backtracking: a construct that is refused fails the whole check. Containers recurse under a
 * depth limit, while the text of a leaf is collected and passed to the number and base64 tests.
 */
#include "PropertyListChecker.h"

#include <cstdint>
#include <string>

namespace kvcf {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Decimal only: a leading zero would be read as octal by the parser.
bool isInteger(std::string_view text) {
  text = trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Nineteen digits cannot overflow the accumulator, as 9999999999999999999 is below the unsigned
  // 64-bit maximum, so the range test at the end sees the true value.
  if (text.empty() || text.size() > 19 || (text.size() > 1 && text.front() == '0')) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  // The value must fit a signed 64-bit integer.
  return value <= (negative ? 9223372036854775808ull : 9223372036854775807ull);
}

// Advances the caller's view past the leading digits and tells whether there were any.
bool skipDigits(std::string_view& text) {
  size_t n = 0;
  while (n < text.size() && isDigit(text[n])) ++n;
  text.remove_prefix(n);
  return n > 0;
}

bool isReal(std::string_view text) {
  text = trim(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  // Matched after the sign and in lower case only: "-inf" passes, "NaN" does not.
  if (text == "nan" || text == "inf" || text == "infinity") return true;
  const bool whole = skipDigits(text);
  bool fraction = false;
  if (!text.empty() && text.front() == '.') {
    text.remove_prefix(1);
    fraction = skipDigits(text);
  }
  // One side of the point needs digits: "5." and ".5" pass, "." does not.
  if (!whole && !fraction) return false;
  if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (!skipDigits(text)) return false;
  }
  return text.empty();
}

bool isBase64(std::string_view text) {
  size_t symbols = 0;
  bool padded = false;
  for (char c : text) {
    if (isSpace(c)) continue;
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '+' || c == '/';
    if (c == '=') {
      padded = true;
    } else if (!letter || padded) {
      return false;  // only padding may follow padding
    }
    ++symbols;
  }
  // Padding counts as symbols and whitespace does not: "QUJD RA==" has eight and passes, "QUJDRA"
  // has six and fails. Empty text passes.
  return symbols % 4 == 0;
}

// Good for one pass, since the position is not reset. It keeps only a view, so the text must
// outlive it.
class Checker {
 public:
  Checker(std::string_view xml, int maxDepth) : xml_(xml), maxDepth_(maxDepth) {}

  bool document() {
    skipProlog();
    Tag plist;
    if (!openTag(plist) || plist.name != "plist" || plist.selfClosing) return false;
    if (!value(0)) return false;
    skipMisc();
    if (!closeTag("plist")) return false;
    skipMisc();
    // Anything but whitespace and comments after the root leaves the position short of the end and
    // fails the check.
    return pos_ == xml_.size();
  }

 private:
  struct Tag {
    std::string_view name;
    bool selfClosing = false;
  };

  bool startsWith(std::string_view prefix) const { return xml_.substr(pos_).starts_with(prefix); }

  // Leaves the position unchanged when the terminator is missing.
  bool skipPast(std::string_view terminator) {
    const size_t end = xml_.find(terminator, pos_);
    if (end == std::string_view::npos) return false;
    pos_ = end + terminator.size();
    return true;
  }

  // Whitespace and comments.
  void skipMisc() {
    for (;;) {
      while (pos_ < xml_.size() && isSpace(xml_[pos_])) ++pos_;
      // An unclosed comment stays unconsumed, and the tag functions then refuse its "<!--".
      if (!startsWith("<!--") || !skipPast("-->")) return;
    }
  }

  // The XML declaration and a DOCTYPE without an internal subset.
  void skipProlog() {
    for (;;) {
      skipMisc();
      if (startsWith("<?")) {
        if (!skipPast("?>")) return;
      } else if (startsWith("<!DOCTYPE")) {
        const size_t end = xml_.find('>', pos_);
        // A bracket before the first ">" marks an internal subset, where entities could be
        // declared. The position stays at the DOCTYPE, so openTag fails on it.
        if (end == std::string_view::npos || xml_.substr(pos_, end - pos_).find('[') != std::string_view::npos) return;
        pos_ = end + 1;
      } else {
        return;
      }
    }
  }

  bool openTag(Tag& tag) {
    if (!startsWith("<") || startsWith("</") || startsWith("<!") || startsWith("<?")) return false;
    const size_t end = xml_.find('>', pos_);
    if (end == std::string_view::npos) return false;
    std::string_view inside = xml_.substr(pos_ + 1, end - pos_ - 1);
    if (inside.find('<') != std::string_view::npos) return false;
    // The slash is removed before the name is cut, so "<dict/>" yields "dict". Whatever follows
    // the name is not examined.
    tag.selfClosing = !inside.empty() && inside.back() == '/';
    if (tag.selfClosing) inside.remove_suffix(1);
    size_t nameEnd = 0;
    while (nameEnd < inside.size() && !isSpace(inside[nameEnd])) ++nameEnd;
    tag.name = inside.substr(0, nameEnd);
    pos_ = end + 1;
    return !tag.name.empty();
  }

  bool closeTag(std::string_view name) {
    if (!startsWith("</")) return false;
    const size_t end = xml_.find('>', pos_);
    if (end == std::string_view::npos || trim(xml_.substr(pos_ + 2, end - pos_ - 2)) != name) return false;
    pos_ = end + 1;
    return true;
  }

  // Character data (CDATA sections included) up to the element's closing tag.
  bool text(std::string_view name, std::string& out) {
    for (;;) {
      const size_t lt = xml_.find('<', pos_);
      if (lt == std::string_view::npos) return false;
      // Entities are not decoded, so a digit written as a character reference fails the number
      // tests.
      out.append(xml_.substr(pos_, lt - pos_));
      pos_ = lt;
      if (startsWith("<![CDATA[")) {
        const size_t end = xml_.find("]]>", pos_);
        if (end == std::string_view::npos) return false;
        // Nine is the length of "<![CDATA[". Pieces are joined, so "1<![CDATA[2]]>" reads as "12".
        out.append(xml_.substr(pos_ + 9, end - pos_ - 9));
        pos_ = end + 3;
      } else {
        // Any other "<" must begin the matching closing tag; nested elements and comments inside a
        // leaf are refused.
        return closeTag(name);
      }
    }
  }

  bool scalar(const Tag& tag) {
    std::string content;
    // A self-closing tag leaves the content empty, which is accepted for string, data, true and
    // false but fails for integer and real.
    if (!tag.selfClosing && !text(tag.name, content)) return false;
    if (tag.name == "string") return true;
    if (tag.name == "integer") return isInteger(content);
    if (tag.name == "real") return isReal(content);
    if (tag.name == "data") return isBase64(content);
    if (tag.name == "true" || tag.name == "false") return trim(content).empty();
    return false;  // dates and anything else
  }

  bool value(int depth) {
    skipMisc();
    Tag tag;
    if (!openTag(tag)) return false;
    if (tag.name != "dict" && tag.name != "array") return scalar(tag);
    // Limits the recursion as well as the nesting. With maxDepth 1 the root container at depth 0
    // passes and one inside it fails, even an empty one, because this comes before the
    // self-closing test.
    if (depth >= maxDepth_) return false;
    if (tag.selfClosing) return true;
    const bool isDict = tag.name == "dict";
    for (;;) {
      skipMisc();
      // In a dict the end is looked for only before a key, so a key without a value fails when
      // value() meets the closing tag.
      if (startsWith("</")) return closeTag(tag.name);
      if (isDict) {
        Tag key;
        std::string name;
        if (!openTag(key) || key.name != "key" || (!key.selfClosing && !text("key", name))) return false;
      }
      if (!value(depth + 1)) return false;
    }
  }

  std::string_view xml_;
  size_t pos_ = 0;
  const int maxDepth_;
};

}  // namespace

bool isStrictXMLPropertyList(std::string_view xml, int maxDepth) { return Checker(xml, maxDepth).document(); }

}  // namespace kvcf
