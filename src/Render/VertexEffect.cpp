/*
 * Builds vertex effects from a keyword and text arguments, and runs them over vertices.
 * CreateVertexEffect hands the arguments to one maker per keyword, which checks them and returns
 * either a finished effect or null. From then on each effect keeps its own clock or offset: Update
 * moves it on by the frame time, and Change alters one vertex from that state without advancing
 * it. Apply joins the two, one Update followed by a Change for each vertex, while UpdateAll only
 * advances the state.
 */
#include "Render/VertexEffect.h"

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Core/NumberText.h"
#include "Core/Random.h"
#include "Core/Utilities.h"

namespace {
// The log messages, code page 1251.
// "Неправильное количество параметров для эффекта анимированнях текстур"
constexpr const char* kAnimCount =
    "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5 \xEA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE "
    "\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xEE\xE2 \xE4\xEB\xFF \xFD\xF4\xF4\xE5\xEA\xF2\xE0 "
    "\xE0\xED\xE8\xEC\xE8\xF0\xEE\xE2\xE0\xED\xED\xFF\xF5 \xF2\xE5\xEA\xF1\xF2\xF3\xF0\n";
// "Эффект анимарованных текстур: первый параметр должен быть целым числом"
constexpr const char* kAnimFirst =
    "\xDD\xF4\xF4\xE5\xEA\xF2 \xE0\xED\xE8\xEC\xE0\xF0\xEE\xE2\xE0\xED\xED\xFB\xF5 "
    "\xF2\xE5\xEA\xF1\xF2\xF3\xF0: \xEF\xE5\xF0\xE2\xFB\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 "
    "\xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xF6\xE5\xEB\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
// "Эффект анимарованных текстур: второй параметр должен быть целым числом"
constexpr const char* kAnimSecond =
    "\xDD\xF4\xF4\xE5\xEA\xF2 \xE0\xED\xE8\xEC\xE0\xF0\xEE\xE2\xE0\xED\xED\xFB\xF5 "
    "\xF2\xE5\xEA\xF1\xF2\xF3\xF0: \xE2\xF2\xEE\xF0\xEE\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 "
    "\xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC \xF6\xE5\xEB\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
// "Эффект анимарованных текстур: третий параметр должен быть действительным числом"
constexpr const char* kAnimThird =
    "\xDD\xF4\xF4\xE5\xEA\xF2 \xE0\xED\xE8\xEC\xE0\xF0\xEE\xE2\xE0\xED\xED\xFB\xF5 "
    "\xF2\xE5\xEA\xF1\xF2\xF3\xF0: \xF2\xF0\xE5\xF2\xE8\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 "
    "\xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC "
    "\xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
// "Неправильное количество параметров для мерцания"
constexpr const char* kFlickCount =
    "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5 \xEA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE "
    "\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xEE\xE2 \xE4\xEB\xFF \xEC\xE5\xF0\xF6\xE0\xED\xE8\xFF\n";
// "Эффект мерцания: первый параметр должен быть действительным числом"
constexpr const char* kFlickFirst =
    "\xDD\xF4\xF4\xE5\xEA\xF2 \xEC\xE5\xF0\xF6\xE0\xED\xE8\xFF: \xEF\xE5\xF0\xE2\xFB\xE9 "
    "\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC "
    "\xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
// "Эффект мерцания: второй параметр должен быть целым числом"
constexpr const char* kFlickSecond =
    "\xDD\xF4\xF4\xE5\xEA\xF2 \xEC\xE5\xF0\xF6\xE0\xED\xE8\xFF: \xE2\xF2\xEE\xF0\xEE\xE9 "
    "\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC "
    "\xF6\xE5\xEB\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
// "Эффект мерцания: третий параметр должен быть целым числом"
constexpr const char* kFlickThird =
    "\xDD\xF4\xF4\xE5\xEA\xF2 \xEC\xE5\xF0\xF6\xE0\xED\xE8\xFF: \xF2\xF0\xE5\xF2\xE8\xE9 "
    "\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC "
    "\xF6\xE5\xEB\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
// "Неправильное количество параметров для движущейся текстуры"
constexpr const char* kMovingCount =
    "\xCD\xE5\xEF\xF0\xE0\xE2\xE8\xEB\xFC\xED\xEE\xE5 \xEA\xEE\xEB\xE8\xF7\xE5\xF1\xF2\xE2\xEE "
    "\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xEE\xE2 \xE4\xEB\xFF \xE4\xE2\xE8\xE6\xF3\xF9\xE5\xE9\xF1\xFF "
    "\xF2\xE5\xEA\xF1\xF2\xF3\xF0\xFB\n";
// "Эффект движущейся текстуры: первый параметр должен быть действительным числом"
constexpr const char* kMovingFirst =
    "\xDD\xF4\xF4\xE5\xEA\xF2 \xE4\xE2\xE8\xE6\xF3\xF9\xE5\xE9\xF1\xFF \xF2\xE5\xEA\xF1\xF2\xF3\xF0\xFB: "
    "\xEF\xE5\xF0\xE2\xFB\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED "
    "\xE1\xFB\xF2\xFC \xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
// "Эффект движущейся текстуры: второй параметр должен быть действительным числом"
constexpr const char* kMovingSecond =
    "\xDD\xF4\xF4\xE5\xEA\xF2 \xE4\xE2\xE8\xE6\xF3\xF9\xE5\xE9\xF1\xFF \xF2\xE5\xEA\xF1\xF2\xF3\xF0\xFB: "
    "\xE2\xF2\xEE\xF0\xEE\xE9 \xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED "
    "\xE1\xFB\xF2\xFC \xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";
// "Эффект растворения: первый параметр должен быть действительным числом"
constexpr const char* kFadeFirst =
    "\xDD\xF4\xF4\xE5\xEA\xF2 \xF0\xE0\xF1\xF2\xE2\xEE\xF0\xE5\xED\xE8\xFF: \xEF\xE5\xF0\xE2\xFB\xE9 "
    "\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0 \xE4\xEE\xEB\xE6\xE5\xED \xE1\xFB\xF2\xFC "
    "\xE4\xE5\xE9\xF1\xF2\xE2\xE8\xF2\xE5\xEB\xFC\xED\xFB\xEC \xF7\xE8\xF1\xEB\xEE\xEC\n";

// An offset brought into 0 .. 1 the way "while > 1 subtract 1, while < 0 add 1" would, without
// the loops: 1 itself stays, 2.25 becomes 0.25, -0.5 becomes 0.5. A value too large to keep any
// fraction, or not finite, starts again at 0.
float WrapOffset(double offset)
{
    // Must come first: subtracting the ceiling of an infinity from itself would give NaN.
    if (!std::isfinite(offset))
        return 0.0f;
    // For 2.25, ceil(1.25) = 2 is taken off, leaving 0.25. For 3, ceil(2) = 2 leaves 1, so whole
    // numbers above 1 end at 1 and not at 0.
    if (offset > 1.0)
        offset -= std::ceil(offset - 1.0);
    else if (offset < 0.0)
        offset += std::ceil(-offset);
    // Written as a negated range test so that a NaN would fail it too.
    if (!(offset >= 0.0 && offset <= 1.0))
        return 0.0f;
    return static_cast<float>(offset);
}

// One argument check of CreateVertexEffect: IsNumber, else its message.
bool ArgumentIsNumber(const std::string& argument, const char* message)
{
    if (IsNumber(argument))
        return true;
    // The message is passed as an argument to "%s", so a percent sign in it could not be read as a
    // format.
    CPLog::Print(CPLog::Instance(), CPLog::kError, "%s", message);
    return false;
}

// Guards the indexing of the arguments that follows in the makers. A null message refuses without
// logging.
bool CountIs(const std::vector<std::string>& arguments, std::size_t count, const char* message)
{
    if (arguments.size() == count)
        return true;
    if (message != nullptr)
        CPLog::Print(CPLog::Instance(), CPLog::kError, "%s", message);
    return false;
}

// The message for a sheet that CPAnimTexEffect::IsValid refuses.
const char* AnimRangeMessage(int columns, int rows)
{
    // Meant for values IsValid has already refused; it finds the culprit by elimination. 0 columns
    // blames the first argument.
    if (columns < 1)
        return kAnimFirst;
    // A frame rate of 0 is always accepted, so a refusal here can only come from the rows or the
    // cell count. For 4, 4, -1 this test passes and the third argument is blamed.
    if (!CPAnimTexEffect::IsValid(columns, rows, 0.0f))
        return kAnimSecond;
    return kAnimThird;
}

std::unique_ptr<CPVertexEffect> CreateAnim(const std::vector<std::string>& arguments)
{
    // The order of the tests matters: the count comes first so that the three elements exist, and
    // evaluation stops at the first failure, so at most one message is logged.
    if (!CountIs(arguments, 3, kAnimCount) || !ArgumentIsNumber(arguments[0], kAnimFirst) ||
        !ArgumentIsNumber(arguments[1], kAnimSecond) || !ArgumentIsNumber(arguments[2], kAnimThird))
        return nullptr;
    const int columns = TextToInt(arguments[0]);
    const int rows = TextToInt(arguments[1]);
    const float framesPerSecond = TextToFloat(arguments[2]);
    // A sheet without cells, too many cells or a clock running backwards would divide by zero or
    // index outside the tables: refused with the message of the argument out of range.
    if (!CPAnimTexEffect::IsValid(columns, rows, framesPerSecond)) {
        // The columns and rows are passed on as parsed, so the message matches the values that
        // were refused.
        CPLog::Print(CPLog::Instance(), CPLog::kError, "%s", AnimRangeMessage(columns, rows));
        return nullptr;
    }
    return std::make_unique<CPAnimTexEffect>(columns, rows, framesPerSecond);
}

std::unique_ptr<CPVertexEffect> CreateFlick(const std::vector<std::string>& arguments)
{
    if (!CountIs(arguments, 3, kFlickCount) || !ArgumentIsNumber(arguments[0], kFlickFirst) ||
        !ArgumentIsNumber(arguments[1], kFlickSecond) || !ArgumentIsNumber(arguments[2], kFlickThird))
        return nullptr;
    // No range test here: the constructor cuts the minimum and maximum down to their low bytes.
    return std::make_unique<CPFlickEffect>(TextToFloat(arguments[0]), TextToInt(arguments[1]), TextToInt(arguments[2]));
}

std::unique_ptr<CPVertexEffect> CreateMovingTex(const std::vector<std::string>& arguments)
{
    // Both speeds may be negative or zero; WrapOffset brings any resulting offset back into range.
    if (!CountIs(arguments, 2, kMovingCount) || !ArgumentIsNumber(arguments[0], kMovingFirst) ||
        !ArgumentIsNumber(arguments[1], kMovingSecond))
        return nullptr;
    return std::make_unique<CPMovingTexEffect>(TextToFloat(arguments[0]), TextToFloat(arguments[1]));
}

std::unique_ptr<CPVertexEffect> CreateFade(const std::vector<std::string>& arguments)
{
    // The null message means that a wrong argument count is refused silently, while a bad number
    // is logged.
    if (!CountIs(arguments, 1, nullptr) || !ArgumentIsNumber(arguments[0], kFadeFirst))
        return nullptr;
    return std::make_unique<CPFadeEffect>(TextToFloat(arguments[0]));
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// CPVertexEffect
// ---------------------------------------------------------------------------------------------
void CPVertexEffect::Apply(SPVertex* destination, const SPVertex* source, int count)
{
    // Once per call and before the loop, so all vertices of the call share one state. A second
    // Apply of the same effect in a frame advances its clock twice, and a call with count 0 still
    // advances it.
    Update(CPGlobalTimer::DeltaTime);
    for (int i = 0; i < count; ++i) {
        // Worked on in a local copy, so the destination is written but not read back; it may also
        // be the same array as the source.
        SPVertex vertex = source[i];
        Change(vertex);
        destination[i] = vertex;
    }
}

// Moves the effects on without touching vertices. Running it together with Apply in one frame
// would count the frame time twice.
void CPVertexEffect::UpdateAll(const std::vector<std::unique_ptr<CPVertexEffect>>& effects)
{
    for (const auto& effect : effects)
        effect->Update(CPGlobalTimer::DeltaTime);
}

// ---------------------------------------------------------------------------------------------
// CPFadeEffect
// ---------------------------------------------------------------------------------------------
void CPFadeEffect::Update(float dt)
{
    // The speed is in alpha units per second: alpha 200 at speed 50 after half a second gives 175.
    // From alpha 10 the same step gives -15, which is held at 0.
    const float alpha = m_alpha - dt * m_speed;
    // A negative speed would raise the alpha past one byte; NaN counts as faded out.
    m_alpha = alpha > 0.0f ? (alpha < kOpaque ? alpha : kOpaque) : 0.0f;
}

void CPFadeEffect::Change(SPVertex& vertex) const
{
    // Update keeps m_alpha from going below 0 or above kOpaque, so the conversion drops only the
    // fraction.
    const auto alpha = static_cast<std::uint32_t>(m_alpha);
    // The vertex's own colour and alpha are replaced, not scaled: alpha 175 gives 0xAFFFFFFF
    // whatever the source held.
    vertex.diffuse = (alpha << 24) | 0x00FFFFFFu;
}

// ---------------------------------------------------------------------------------------------
// CPMovingTexEffect
// ---------------------------------------------------------------------------------------------
CPMovingTexEffect::CPMovingTexEffect(float uSpeed, float vSpeed) : m_uSpeed(uSpeed), m_vSpeed(vSpeed)
{
    // One random start serves both axes, as if the texture had already been moving for that many
    // seconds. Effects with equal speeds thus need not move in step, while an axis with speed 0
    // starts at 0.
    const double start = GameRand();
    m_uOffset = WrapOffset(start * uSpeed);
    m_vOffset = WrapOffset(start * vSpeed);
}

void CPMovingTexEffect::SetOffsets(float u, float v)
{
    // Wrapped like the running offsets, so a caller may pass values outside 0 .. 1.
    m_uOffset = WrapOffset(u);
    m_vOffset = WrapOffset(v);
}

void CPMovingTexEffect::Update(float dt)
{
    // Wrapping at each step keeps the stored float small, so it does not lose precision as time
    // passes. At offset 0.75, speed 1 and dt 0.5 the sum 1.25 becomes 0.25.
    m_uOffset = WrapOffset(m_uOffset + static_cast<double>(dt) * m_uSpeed);
    m_vOffset = WrapOffset(m_vOffset + static_cast<double>(dt) * m_vSpeed);
}

void CPMovingTexEffect::Change(SPVertex& vertex) const
{
    // The offset is the whole shift so far, not this frame's step. The incoming vertex must
    // therefore carry its unshifted coordinates, or the shifts would add up from frame to frame.
    vertex.tex0.x += m_uOffset;
    vertex.tex0.y += m_vOffset;
}

// ---------------------------------------------------------------------------------------------
// CPFlickEffect
// ---------------------------------------------------------------------------------------------
CPFlickEffect::CPFlickEffect(float frequency, int minimum, int maximum)
    : m_frequency(frequency),
      m_maximum(static_cast<unsigned char>(maximum & 0xFF)),
      m_time(static_cast<float>(GameRand()))
{
    // Only the low byte counts, as for the maximum: 300 becomes 44 and -1 becomes 255.
    const auto low = static_cast<unsigned char>(minimum & 0xFF);
    // For 100 and 200 the amplitude is 50 and the middle 150. With the two swapped the amplitude
    // is -50 and the middle still 150, so the level covers the same range with the sine turned
    // over.
    m_amplitude = static_cast<float>(m_maximum - low) * 0.5f;
    // The half is cut off here: for 0 and 255 the amplitude is 127.5 but the middle 127, so the
    // level peaks at 254.
    m_middle = static_cast<unsigned char>(low + static_cast<int>(m_amplitude));
}

void CPFlickEffect::Update(float dt)
{
    m_time += dt;
    // The frequency is in radians per second, so a full swing takes 2 * pi / m_frequency seconds.
    // The random starting time from the constructor shifts the phase.
    const double level = std::sin(static_cast<double>(m_time) * m_frequency) * m_amplitude + m_middle;
    // A huge frequency gives no sine; the level rests at the middle then.
    m_flickerLevel = std::isfinite(level) ? static_cast<int>(level) : m_middle;
}

void CPFlickEffect::Change(SPVertex& vertex) const
{
    // Maps a unit normal's x and y from -1 .. 1 to texture coordinates 0 .. 1, so a normal along z
    // lands at 0.5, 0.5. The normal is used as it comes in the vertex, and the colour and first
    // texture coordinates stay unchanged.
    vertex.tex1.x = (vertex.normal.x + 1.0f) * 0.5f;
    vertex.tex1.y = (vertex.normal.y + 1.0f) * 0.5f;
}

// ---------------------------------------------------------------------------------------------
// CPAnimTexEffect
// ---------------------------------------------------------------------------------------------
bool CPAnimTexEffect::IsValid(int columns, int rows, float framesPerSecond)
{
    // Widened before multiplying, because 65536 * 65536 does not fit in 32 bits and could slip
    // past the limit. A rate of 0 is valid and holds the first cell.
    return columns >= 1 && rows >= 1 && static_cast<long long>(columns) * rows <= kMaxCells &&
           std::isfinite(framesPerSecond) && framesPerSecond >= 0.0f;
}

// Does not check its arguments: they must have passed IsValid, since 0 columns or rows would
// divide by zero and a huge product would overflow m_cellCount.
CPAnimTexEffect::CPAnimTexEffect(int columns, int rows, float framesPerSecond)
    : m_columns(columns),
      m_rows(rows),
      m_framesPerSecond(framesPerSecond),
      m_cellWidth(1.0f / static_cast<float>(columns)),
      m_cellHeight(1.0f / static_cast<float>(rows)),
      m_cellCount(columns * rows)
{
    // The tables run row by row, so cell = row * columns + column. On a sheet of 4 columns and 2
    // rows, cell 5 is column 1 of row 1 and starts at u 0.25, v 0.5.
    m_cellU.reserve(static_cast<std::size_t>(m_cellCount));
    m_cellV.reserve(static_cast<std::size_t>(m_cellCount));
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            m_cellU.push_back(static_cast<float>(column) * m_cellWidth);
            m_cellV.push_back(static_cast<float>(row) * m_cellHeight);
        }
}

void CPAnimTexEffect::Update(float dt)
{
    // Starts from m_time and not from the last cell, so a long frame skips cells instead of
    // slowing the animation.
    m_time += dt;
    // (time x fps truncated) modulo the cell count, in doubles so that no product overflows.
    const double steps = std::trunc(static_cast<double>(m_time) * m_framesPerSecond);
    // With 8 cells at 10 frames per second, 2.5 seconds give 25 steps and cell 1.
    const double cell = std::fmod(steps, static_cast<double>(m_cellCount));
    // Change indexes the tables without a check, so a NaN or a negative remainder, as from a
    // negative time, falls back to cell 0.
    m_currentCell = std::isfinite(cell) && cell >= 0.0 ? static_cast<int>(cell) : 0;
}

void CPAnimTexEffect::Change(SPVertex& vertex) const
{
    // The coordinate is shrunk to one cell and moved to that cell's corner: in cell 5 of the 4 by
    // 2 sheet, 0.5, 0.5 becomes 0.375, 0.75. As with the moving texture, the input must be the
    // original coordinate, or it would shrink again at each pass.
    vertex.tex0.x = m_cellU[static_cast<std::size_t>(m_currentCell)] + m_cellWidth * vertex.tex0.x;
    vertex.tex0.y = m_cellV[static_cast<std::size_t>(m_currentCell)] + m_cellHeight * vertex.tex0.y;
}

// ---------------------------------------------------------------------------------------------
// CreateVertexEffect
// ---------------------------------------------------------------------------------------------
std::unique_ptr<CPVertexEffect> CreateVertexEffect(std::string keyword, const std::vector<std::string>& arguments)
{
    // The keyword is taken by value, so lowering it leaves the caller's string alone; the names
    // below must be in lower case to match.
    ToLower(keyword);
    if (keyword == "anim")
        return CreateAnim(arguments);
    if (keyword == "flick")
        return CreateFlick(arguments);
    if (keyword == "movingtex")
        return CreateMovingTex(arguments);
    if (keyword == "fade")
        return CreateFade(arguments);
    // An unknown keyword gives null without a message, the same result as refused arguments, so
    // callers must test the pointer before use.
    return nullptr;
}
