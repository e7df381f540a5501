/*
 * Parses effect text in one pass with one token of lookahead, then turns names into indices.
 * ParseEffect builds a Parser, whose Parse loop hands each top-level item to the method for its
 * keyword; these methods read m_token, pull the next one through Advance and append to m_effect.
 * State and value names are looked up in the EffectStates tables at once, while texture and glsl
 * names wait in m_pending until the whole text is read. The first Fail sets m_failed, which ends
 * the loops, and the caller gets the result only when nothing failed.
 */
#include "Platform/Gfx/EffectParser.h"

#include <bit>
#include <charconv>
#include <string_view>

namespace Platform {

namespace {

enum class TokenType { End, Identifier, Number, Symbol, Invalid };

// The text is a view into the input, or of a literal for an unterminated comment, so the input
// must outlive the token and whatever is kept has to be copied into a string.
struct Token {
    TokenType type = TokenType::End;
    std::string_view text;
    int line = 1;
};

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(unsigned char c) { return IsLetter(c) || IsDigit(c); }
bool IsSymbol(unsigned char c)
{
    return c == '{' || c == '}' || c == '[' || c == ']' || c == '<' || c == '>' || c == '=' || c == ';' || c == '|';
}

// Splits the text into words, numbers and one-character symbols, skipping blanks and comments.
class Lexer {
public:
    Lexer(const char* data, std::size_t size) : m_data(data), m_size(size) {}

    // The line is taken after blanks and comments are skipped, so an error names the line where
    // the token itself starts. Once the input is used up, further calls keep returning End.
    Token Next()
    {
        if (!SkipBlanksAndComments())
            return {TokenType::Invalid, "unterminated comment", m_line};
        Token token{TokenType::End, {}, m_line};
        if (m_pos >= m_size)
            return token;
        const std::size_t start = m_pos;
        const unsigned char c = At(m_pos);
        // A minus starts a number only directly before a digit; elsewhere it is Invalid. The scan
        // also takes letters and dots, so 0x1F, 1.5 and even 12abc are one token each, and the
        // value parsers decide which are valid. A later minus ends the token: 1e-3 gives 1e and
        // -3.
        if (IsDigit(c) || (c == '-' && m_pos + 1 < m_size && IsDigit(At(m_pos + 1)))) {
            ++m_pos;
            while (m_pos < m_size && (IsWordChar(At(m_pos)) || At(m_pos) == '.'))
                ++m_pos;
            token.type = TokenType::Number;
        } else if (IsLetter(c)) {
            while (m_pos < m_size && IsWordChar(At(m_pos)))
                ++m_pos;
            token.type = TokenType::Identifier;
        } else {
            ++m_pos;
            token.type = IsSymbol(c) ? TokenType::Symbol : TokenType::Invalid;
        }
        token.text = std::string_view(m_data + start, m_pos - start);
        return token;
    }

    // Reads the body of a block whose opening brace was the last token, up to its matching
    // closing brace, which is consumed. Braces inside comments do not count.
    bool ReadBlockBody(std::string_view& body)
    {
        // The opening brace was the last character lexed, so the cursor already stands on the
        // first character of the body.
        const std::size_t start = m_pos;
        int depth = 1;
        while (m_pos < m_size) {
            if (!SkipComment())
                return false;
            if (m_pos >= m_size)
                break;
            const unsigned char c = At(m_pos);
            // The body does not pass through Next, so its newlines are counted here; without this,
            // errors after the block would name too early a line.
            if (c == '\n')
                ++m_line;
            if (c == '{')
                ++depth;
            // The depth starts at 1 for the brace already read: the rest of "{ a { b } c }" takes
            // it to 2, 1 and 0, and the body ends before the last brace.
            if (c == '}' && --depth == 0) {
                body = std::string_view(m_data + start, m_pos - start);
                ++m_pos;
                return true;
            }
            ++m_pos;
        }
        return false;
    }

    int Line() const { return m_line; }

private:
    unsigned char At(std::size_t i) const { return static_cast<unsigned char>(m_data[i]); }

    bool StartsWith(const char* two) const
    {
        return m_pos + 1 < m_size && m_data[m_pos] == two[0] && m_data[m_pos + 1] == two[1];
    }

    // Skips one comment at the cursor, if there is one; false for an unterminated /* comment.
    bool SkipComment()
    {
        // Stops on the newline instead of past it, which leaves the counting of that line to the
        // caller.
        if (StartsWith("//")) {
            while (m_pos < m_size && m_data[m_pos] != '\n')
                ++m_pos;
        } else if (StartsWith("/*")) {
            m_pos += 2;
            while (m_pos < m_size && !StartsWith("*/")) {
                if (m_data[m_pos] == '\n')
                    ++m_line;
                ++m_pos;
            }
            if (m_pos >= m_size)
                return false;
            m_pos += 2;
        }
        return true;
    }

    bool SkipBlanksAndComments()
    {
        for (;;) {
            while (m_pos < m_size && IsBlank(At(m_pos))) {
                if (m_data[m_pos] == '\n')
                    ++m_line;
                ++m_pos;
            }
            if (!StartsWith("//") && !StartsWith("/*"))
                return true;
            if (!SkipComment())
                return false;
        }
    }

    const char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    int m_line = 1;
};

// A decimal or 0x-hexadecimal number of at most 32 bits.
bool ParseNumber(std::string_view text, std::uint32_t& value)
{
    std::uint64_t result = 0;
    std::size_t i = 0;
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        // The limit is tested after each digit, so the 64-bit result is at most 0xFFFFFFFF before
        // it is multiplied again and cannot overflow. 4294967295 is accepted, 4294967296 is not.
        result = result * base + digit;
        if (result > 0xFFFFFFFFu)
            return false;
    }
    value = static_cast<std::uint32_t>(result);
    return true;
}

// A name in a pass that is resolved once the whole file is read: glsl blocks may follow the
// techniques that use them.
struct PendingReference {
    // Positions are kept instead of pointers, because the vectors they lead into may reallocate as
    // parsing goes on.
    std::size_t technique, pass, assignment;
    std::string name;
    int line;
};

class Parser {
public:
    // Loads the first token, which sets up the rule the parsing methods rely on: m_token is the
    // next token not yet consumed.
    Parser(const char* data, std::size_t size) : m_lexer(data, size) { Advance(); }

    bool Parse(EffectSource& effect, std::string& error)
    {
        // Each call of ParseItem either consumes a token or fails, so the loop ends for any input.
        while (!m_failed && m_token.type != TokenType::End)
            ParseItem();
        if (!m_failed && m_effect.techniques.empty())
            Fail("the effect has no technique");
        ResolveReferences();
        if (m_failed) {
            error = m_error;
            return false;
        }
        effect = std::move(m_effect);
        return true;
    }

private:
    void Advance() { m_token = m_lexer.Next(); }

    // Keeps the first error only, so a caller may run on into further checks, such as the Expect
    // after a loop that failed, without replacing the message. The line reported is that of the
    // current token.
    void Fail(const std::string& message)
    {
        if (m_failed)
            return;
        m_failed = true;
        m_error = "line " + std::to_string(m_token.line) + ": " + message;
    }

    bool IsSymbol(char symbol) const
    {
        return m_token.type == TokenType::Symbol && m_token.text.size() == 1 && m_token.text[0] == symbol;
    }

    bool Expect(char symbol)
    {
        if (!IsSymbol(symbol)) {
            Fail(std::string("'") + symbol + "' expected" + Found());
            return false;
        }
        Advance();
        return true;
    }

    bool ExpectName(std::string& name, const char* what)
    {
        if (m_token.type != TokenType::Identifier) {
            Fail(std::string(what) + " expected" + Found());
            return false;
        }
        name = std::string(m_token.text);
        Advance();
        return true;
    }

    // The tail of an error message. A stray character is mentioned but not quoted, which keeps
    // unprintable bytes out of the text.
    std::string Found() const
    {
        switch (m_token.type) {
        case TokenType::End:
            return " at the end of the file";
        case TokenType::Invalid:
            return m_token.text.size() == 1 ? " (stray character)" : " (" + std::string(m_token.text) + ")";
        default:
            return ", found '" + std::string(m_token.text) + "'";
        }
    }

    void ParseItem()
    {
        if (m_token.type != TokenType::Identifier) {
            Fail("'texture', 'technique' or 'glsl' expected" + Found());
            return;
        }
        // Keywords are matched in this exact case and are not reserved: "texture pass;" declares a
        // texture named pass.
        if (m_token.text == "texture")
            ParseTexture();
        else if (m_token.text == "technique")
            ParseTechnique();
        else if (m_token.text == "glsl")
            ParseShader();
        else
            Fail("'texture', 'technique' or 'glsl' expected" + Found());
    }

    void ParseTexture()
    {
        Advance();
        std::string name;
        if (!ExpectName(name, "texture name"))
            return;
        for (const std::string& existing : m_effect.textures) {
            if (existing == name)
                return Fail("texture '" + name + "' declared twice");
        }
        if (Expect(';'))
            m_effect.textures.push_back(std::move(name));
    }

    void ParseTechnique()
    {
        Advance();
        // The reference stays valid through the method, since no other technique is added before
        // it returns. ParsePass and ParseAssignment reach the same entry as the last of the list.
        // The name is optional and otherwise stays empty.
        EffectTechniqueSource& technique = m_effect.techniques.emplace_back();
        if (m_token.type == TokenType::Identifier) {
            technique.name = std::string(m_token.text);
            Advance();
        }
        if (!Expect('{'))
            return;
        while (!m_failed && !IsSymbol('}')) {
            if (m_token.type == TokenType::Identifier && m_token.text == "pass")
                ParsePass();
            else
                Fail("'pass' or '}' expected" + Found());
        }
        Expect('}');
    }

    void ParsePass()
    {
        Advance();
        EffectPassSource& pass = m_effect.techniques.back().passes.emplace_back();
        if (m_token.type == TokenType::Identifier) {
            pass.name = std::string(m_token.text);
            Advance();
        }
        if (!Expect('{'))
            return;
        while (!m_failed && !IsSymbol('}'))
            ParseAssignment();
        Expect('}');
    }

    void ParseAssignment()
    {
        // Noted before anything is consumed: a name that proves undeclared is reported only at the
        // end of the file, and must then point back to this statement.
        const int line = m_token.line;
        std::string stateName;
        if (!ExpectName(stateName, "state name"))
            return;
        const EffectStateInfo* info = FindEffectState(stateName);
        if (!info)
            return Fail("unknown state '" + stateName + "'");
        EffectAssignment assignment;
        assignment.kind = info->kind;
        assignment.state = info->state;
        if (!ParseIndex(*info, assignment.index) || !Expect('='))
            return;
        std::string reference;
        if (!ParseValue(*info, assignment.value, reference) || !Expect(';'))
            return;
        EffectTechniqueSource& technique = m_effect.techniques.back();
        std::vector<EffectAssignment>& list = technique.passes.back().assignments;
        if (!reference.empty()) {
            // The size of the list is read before the assignment is appended, so it is the index
            // the assignment is about to get. Its value stays 0 until ResolveReferences fills it
            // in.
            m_pending.push_back({m_effect.techniques.size() - 1, technique.passes.size() - 1, list.size(),
                                 std::move(reference), line});
        }
        list.push_back(assignment);
    }

    // Without brackets the index is 0, so "ColorOp = Modulate;" sets stage 0. Render states and
    // PixelShader refuse even [0]. A negative index fails in ParseNumber, which accepts no minus.
    bool ParseIndex(const EffectStateInfo& info, std::uint32_t& index)
    {
        index = 0;
        if (!IsSymbol('['))
            return true;
        if (info.kind == EffectStateKind::Render || info.kind == EffectStateKind::PixelShader) {
            Fail(std::string("state '") + info.name + "' takes no index");
            return false;
        }
        Advance();
        if (m_token.type != TokenType::Number || !ParseNumber(m_token.text, index) ||
            index >= kGfxMaxTextureStages) {
            Fail("stage index from 0 to " + std::to_string(kGfxMaxTextureStages - 1) + " expected" + Found());
            return false;
        }
        Advance();
        return Expect(']');
    }

    // The value of a state; a texture or shader name goes to `reference` for later resolution.
    bool ParseValue(const EffectStateInfo& info, std::uint32_t& value, std::string& reference)
    {
        switch (info.type) {
        case EffectValueType::TextureRef:
            return Expect('<') && ExpectName(reference, "texture parameter name") && Expect('>');
        case EffectValueType::ShaderRef:
            if (!ExpectName(reference, "glsl block name or null"))
                return false;
            // Clearing the name keeps the assignment out of m_pending, so the marker value is not
            // overwritten later. A glsl block that is itself named null can therefore not be
            // selected.
            if (reference == "null" || reference == "NULL") {
                reference.clear();
                value = kEffectNoShader;
            }
            return true;
        case EffectValueType::Bool:
            return ParseBool(value);
        case EffectValueType::Number:
            return ParseNumberValue(value);
        case EffectValueType::Fraction:
            return ParseFractionValue(value);
        case EffectValueType::TextureArg:
            return ParseArgument(value);
        default:
            return ParseNamedValue(info.type, value);
        }
    }

    bool ParseBool(std::uint32_t& value)
    {
        // Only the text is compared, not the token type, because 1 and 0 arrive as numbers and the
        // words as identifiers.
        const std::string_view word = m_token.text;
        if (word == "true" || word == "TRUE" || word == "1")
            value = 1;
        else if (word == "false" || word == "FALSE" || word == "0")
            value = 0;
        else {
            Fail("true or false expected" + Found());
            return false;
        }
        Advance();
        return true;
    }

    bool ParseNumberValue(std::uint32_t& value)
    {
        if (m_token.type != TokenType::Number || !ParseNumber(m_token.text, value)) {
            Fail("a 32-bit number expected" + Found());
            return false;
        }
        Advance();
        return true;
    }

    bool ParseFractionValue(std::uint32_t& value)
    {
        const std::string_view text = m_token.text;
        float fraction = 0;
        // The whole token has to be used up, so 1.5f and 0x10 are refused though their first
        // characters would parse.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fraction);
        if (m_token.type != TokenType::Number || error != std::errc() || end != text.data() + text.size()) {
            Fail("a decimal number expected" + Found());
            return false;
        }
        // The device value is a 32-bit integer, so the float's bit pattern is stored, not its
        // rounded value: -0.5 becomes 0xBF000000.
        value = std::bit_cast<std::uint32_t>(fraction);
        Advance();
        return true;
    }

    bool ParseNamedValue(EffectValueType type, std::uint32_t& value)
    {
        if (m_token.type != TokenType::Identifier || !FindEffectValueName(type, m_token.text, value)) {
            Fail("unknown value" + Found());
            return false;
        }
        Advance();
        return true;
    }

    // Texture, Diffuse, Current... optionally or-ed with Complement and AlphaReplicate.
    bool ParseArgument(std::uint32_t& value)
    {
        // Each part is or-ed in, so "Texture | Complement" yields the bits of both. After a bar
        // another name is required, and a trailing one fails in ParseNamedValue.
        value = 0;
        for (;;) {
            std::uint32_t part = 0;
            if (!ParseNamedValue(EffectValueType::TextureArg, part))
                return false;
            value |= part;
            if (!IsSymbol('|'))
                return true;
            Advance();
        }
    }

    void ParseShader()
    {
        Advance();
        std::string name;
        if (!ExpectName(name, "glsl block name"))
            return;
        for (const EffectShaderSource& existing : m_effect.shaders) {
            if (existing.name == name)
                return Fail("glsl block '" + name + "' defined twice");
        }
        // Expect cannot be used here: it would advance, and the lexer would take the first piece
        // of GLSL as an effect token. The cursor must still be right behind the brace when
        // ReadBlockBody starts; the Advance at the end returns to normal tokens.
        if (!IsSymbol('{')) {
            Fail("'{' expected" + Found());
            return;
        }
        std::string_view body;
        if (!m_lexer.ReadBlockBody(body)) {
            // The current token is still the opening brace, so the line is moved to where the
            // lexer gave up.
            m_token.line = m_lexer.Line();
            return Fail("glsl block '" + name + "' is not closed");
        }
        m_effect.shaders.push_back({std::move(name), std::string(body)});
        Advance();
    }

    // Runs after the last item, when the texture and shader lists are complete and their indices
    // final. It does nothing after an earlier failure, and stops at the first name that is not
    // found.
    void ResolveReferences()
    {
        for (const PendingReference& pending : m_pending) {
            if (m_failed)
                return;
            EffectAssignment& assignment =
                m_effect.techniques[pending.technique].passes[pending.pass].assignments[pending.assignment];
            if (!Resolve(assignment.kind, pending.name, assignment.value)) {
                m_token.line = pending.line;
                Fail(std::string(assignment.kind == EffectStateKind::Texture ? "texture '" : "glsl block '") +
                     pending.name + "' is not declared");
            }
        }
    }

    // The first match is the only one, since ParseTexture and ParseShader refuse duplicates. A
    // texture and a glsl block may share a name, as the kind picks the list to search.
    bool Resolve(EffectStateKind kind, const std::string& name, std::uint32_t& index) const
    {
        if (kind == EffectStateKind::Texture) {
            for (std::size_t i = 0; i < m_effect.textures.size(); ++i) {
                if (m_effect.textures[i] == name) {
                    index = static_cast<std::uint32_t>(i);
                    return true;
                }
            }
            return false;
        }
        for (std::size_t i = 0; i < m_effect.shaders.size(); ++i) {
            if (m_effect.shaders[i].name == name) {
                index = static_cast<std::uint32_t>(i);
                return true;
            }
        }
        return false;
    }

    Lexer m_lexer;
    Token m_token;
    EffectSource m_effect;
    std::vector<PendingReference> m_pending;
    bool m_failed = false;
    std::string m_error;
};

}  // namespace

bool ParseEffect(const char* data, std::size_t size, EffectSource& effect, std::string& error)
{
    // Cleared before parsing, and Parse writes to it only on success, so a failed call leaves it
    // empty whatever it held before.
    effect = EffectSource();
    error.clear();
    if (!data && size > 0) {
        error = "line 1: no data";
        return false;
    }
    Parser parser(data ? data : "", data ? size : 0);
    return parser.Parse(effect, error);
}

}  // namespace Platform
