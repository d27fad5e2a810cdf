// The module quenby._quenby: the method table, a render, the figures, and the readers and writers,
// on numpy arrays. Every answer comes from the core as quenby-render has it; this file only checks
// arguments, converts, and turns the core's refusals into Python exceptions with the same words.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "halftone/Halftone.h"
#include "halftone/Palette.h"
#include "halftone/Threads.h"
#include "image/BmpFormat.h"
#include "image/Formats.h"
#include "image/MyDIB.h"
#include "image/OutputFormat.h"
#include "image/PictureWriter.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/PaletteChoice.h"
#include "pipeline/RedFirst.h"
#include "pipeline/RenderRows.h"
#include "pipeline/RenderSpec.h"
#include "pipeline/TakenOptions.h"
#include "pipeline/ToGray.h"
#include "platform/File.h"
#include "platform/MemoryFile.h"
#include "python/PixelArrays.h"
#include "quality/Reference.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace python {
namespace {

// Raises type(*args): an exception whose arguments are the core's words.
template <typename... Args>
[[noreturn]] void Raise(PyObject* type, Args&&... args) {
    // The arguments go in as one tuple, which Python unpacks into the call type(*args) when it
    // makes the exception. An OSError given (2, text) therefore gets its errno set and becomes
    // FileNotFoundError, while one given the text alone has no errno.
    PyErr_SetObject(type, py::make_tuple(std::forward<Args>(args)...).ptr());
    // This takes up the Python error set above and carries it as a C++ exception to pybind11,
    // which hands it back to the interpreter. Both steps touch interpreter state, so Raise is
    // called with the GIL held, after the released blocks below have closed.
    throw py::error_already_set();
}

// "LABEL: reason", the command line's form, the label a path as the file system names it.
py::str Told(const py::handle& label, const std::string& reason) {
    // The label is an argument of format, not part of its pattern, so braces in a file name come
    // out as they are.
    return py::str("{}: {}").format(label, reason);
}

// The range as the level refusals in SpecOf word it, built from the core's constants so that text
// and check cannot drift apart.
std::string LevelRange() {
    return "a whole number from " + std::to_string(halftone::kMinLevelCount) + " to " +
           std::to_string(halftone::kMaxLevelCount);
}

// A whole number given as any integer (int, numpy's), never a bool; nothing for anything else.
std::optional<long long> WholeNumber(const py::handle& value) {
    // Python's bool is a subclass of int and would pass the index check, so True has to be turned
    // away first or it would count as 1. A float has no __index__ and gives nothing, even 3.0.
    if (py::isinstance<py::bool_>(value) || !PyIndex_Check(value.ptr())) return std::nullopt;
    // PyNumber_Index returns a new reference, so it is stolen rather than borrowed; borrowing
    // would leak one integer per call.
    const py::int_ number = py::reinterpret_steal<py::int_>(PyNumber_Index(value.ptr()));
    // A null number means the object's own __index__ raised; that pending error is passed on
    // unchanged.
    if (!number) throw py::error_already_set();
    int overflow = 0;
    // On overflow this returns -1 and sets the flag without raising. Both 10**30 and -10**30 then
    // become the largest long long, which the callers' upper bounds refuse; handing back the -1
    // would let a huge number pass for a small one.
    const long long whole = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
    // Beyond 64 bits is no code nor count either way.
    return overflow != 0 ? std::numeric_limits<long long>::max() : whole;
}

// Finds the table row for a Method, a name or a code, and throws rather than return nothing, so
// callers may use the reference without a check. It refers to an existing row and copies nothing,
// which find_method and SpecOf rely on when they take its address.
const pipeline::MethodInfo& MethodOf(const py::handle& method) {
    const pipeline::MethodInfo* found = nullptr;
    if (py::isinstance<pipeline::MethodInfo>(method))
        return method.cast<const pipeline::MethodInfo&>();
    if (py::isinstance<py::str>(method)) {
        found = pipeline::FindMethod(method.cast<std::string>());
    } else if (const std::optional<long long> code = WholeNumber(method)) {
        // The range is checked before the cast to int because narrowing would drop the high bits:
        // 2**32 + 3 would become 3 and could find a method nobody asked for. Out of range, found
        // stays null and the code is reported as unknown.
        if (*code >= std::numeric_limits<int>::min() && *code <= std::numeric_limits<int>::max())
            found = pipeline::FindMethod(static_cast<int>(*code));
    } else {
        throw py::type_error("method must be a code (int), a name (str) or a quenby.Method, not " +
                             std::string(py::str(py::type::of(method).attr("__name__"))));
    }
    // Unknown names, unknown codes and codes too big for an int all meet here. The message uses
    // repr, so the name '7' and the code 7 can be told apart.
    if (found == nullptr)
        throw py::value_error("unknown method " + std::string(py::repr(method)) +
                              " (quenby.methods() lists them)");
    return *found;
}

// A palette given as colours: any integer array-like of N x 3 values 0..255, N from 1 to 256.
std::shared_ptr<const halftone::Palette> PaletteOfColours(const py::handle& colours) {
    // asarray accepts nested lists and tuples as well as arrays, so the checks below see one form
    // whatever was passed.
    const py::array array = py::module_::import("numpy").attr("asarray")(colours);
    const std::string accepted = "palette must be a built-in name, a palette file or 1 to " +
                                 std::to_string(halftone::kMaxPaletteColours) +
                                 " colours as (r, g, b) values 0 to 255";
    // The number of dimensions is tested first because shape(1) does not exist on a flat array. A
    // single colour written as (255, 0, 0) has shape (3,) and is refused; it has to be [(255, 0,
    // 0)].
    if (array.ndim() != 2 || array.shape(1) != 3 || array.shape(0) < 1 ||
        array.shape(0) > static_cast<py::ssize_t>(halftone::kMaxPaletteColours))
        throw py::value_error(accepted + ", not an array of shape " +
                              std::string(py::str(array.attr("shape"))));
    // Only signed and unsigned integer arrays go on. The conversion below is a forced cast that
    // would quietly turn 0.5 into 0 or True into 1, so floats and bools must be stopped here.
    const char kind = array.dtype().kind();
    if (kind != 'u' && kind != 'i')
        throw py::type_error(accepted + ", not " + std::string(py::repr(colours)));
    // Widening to 64 bits before the range check lets one comparison serve every integer type. A
    // uint64 of 2**63 or more wraps to a negative number and so is still refused.
    const py::array_t<std::int64_t, py::array::c_style | py::array::forcecast> values(array);
    auto palette = std::make_shared<halftone::Palette>();
    palette->name = "given as colours";
    // The unchecked view does no bounds tests of its own; the shape test above is what keeps the
    // column index c below 3 valid.
    const auto at = values.unchecked<2>();
    for (py::ssize_t i = 0; i < at.shape(0); ++i) {
        std::uint8_t rgb[3];
        for (py::ssize_t c = 0; c < 3; ++c) {
            // Each value is checked before it is narrowed to a byte, since 256 would otherwise
            // become 0. The message counts colours from 0, as the array's rows do.
            if (at(i, c) < 0 || at(i, c) > 255)
                throw py::value_error(accepted + "; colour " + std::to_string(i) + " has " +
                                      std::to_string(at(i, c)));
            rgb[c] = static_cast<std::uint8_t>(at(i, c));
        }
        // Row i of the array becomes entry i of the palette; order and duplicates are kept.
        palette->colours.push_back({rgb[0], rgb[1], rgb[2]});
    }
    return palette;
}

// palette=: a built-in name or a palette file (str, bytes, os.PathLike), or colours.
std::shared_ptr<const halftone::Palette> PaletteOf(const py::handle& given) {
    const py::module_ os = py::module_::import("os");
    // Strings, bytes and path objects are taken as names or files and anything else as colours.
    // The test must come before the numpy conversion, which would make an array of a string too.
    if (!py::isinstance<py::str>(given) && !py::isinstance<py::bytes>(given) &&
        !py::isinstance(given, os.attr("PathLike")))
        return PaletteOfColours(given);
    // fsencode gives the raw bytes of the path, so a file name that is not valid text in the
    // current encoding still reaches the file system unchanged.
    const std::string text = os.attr("fsencode")(given).cast<std::string>();
    std::shared_ptr<const halftone::Palette> palette;
    // An empty refusal is the sign of success, and palette is then filled in.
    const std::string refusal = pipeline::ReadPalette(text, palette);
    if (refusal.empty()) return palette;
    // A file that is not there or cannot be read is the system's refusal, any other its content's.
    const int error = ::access(text.c_str(), R_OK) == 0 ? 0 : errno;
    if (error != 0) Raise(PyExc_OSError, error, refusal);
    throw py::value_error(refusal);
}

// The value of an option given as a keyword, checked; false when it is at its "not given" value
// (None, or False for a flag).
bool GiveOption(pipeline::RenderSpec& renderSpec, const pipeline::MethodOptionName& option,
                const py::handle& value) {
    const std::string name(option.name);
    // None counts as not given for every option, strength included, so a caller may pass it on
    // without choosing.
    if (value.is_none()) return false;
    bool on = false;
    // Strength is the one option with a number; the others are flags and must be real Python
    // bools. The integer 1 and numpy's own bool type are refused rather than read as True.
    if (option.option != pipeline::MethodOption::kStrength) {
        if (!py::isinstance<py::bool_>(value))
            throw py::type_error(name + " must be True or False, not " +
                                 std::string(py::repr(value)));
        on = value.cast<bool>();
    }
    switch (option.option) {
        case pipeline::MethodOption::kStrength: {
            const std::string range = "a whole number from 0 to " +
                                      std::to_string(halftone::kFullStrength) + ", not " +
                                      std::string(py::repr(value));
            const std::optional<long long> strength = WholeNumber(value);
            if (!strength) throw py::type_error(name + " must be " + range);
            // A strength too big for 64 bits arrives as the largest long long and fails this test,
            // so the cast to 32 bits below cannot lose anything.
            if (*strength < 0 || *strength > halftone::kFullStrength)
                throw py::value_error(name + " must be " + range);
            renderSpec.options.strength = static_cast<std::int32_t>(*strength);
            // A strength counts as given whatever its value, even at the default of 100, so a
            // method that does not take the option refuses it. A flag set to False counts as not
            // given and is accepted with any method.
            return true;
        }
        case pipeline::MethodOption::kLuma:
            renderSpec.options.luma = on;
            break;
        case pipeline::MethodOption::kLinear:
            renderSpec.options.linear = on;
            break;
        case pipeline::MethodOption::kSerpentine:
            renderSpec.options.serpentine = on;
            break;
        case pipeline::MethodOption::kDevice:
            renderSpec.device = on;
            break;
    }
    return on;
}

// The keywords render() takes beyond its own: palette and every option of the table.
std::string KeywordNames() {
    std::string names = "palette";
    for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames)
        names += ", " + std::string(option.name);
    return names;
}

// Turns the Python arguments into a checked spec: keyword names first, then the method, the
// options, the palette and last the levels, each step throwing at the first fault. The order
// matters, as options, palette and levels are judged against the method, and the palette check
// also reads the device flag the options have set.
pipeline::RenderSpec SpecOf(const py::handle& method, const py::handle& levels, bool gray,
                            const py::kwargs& more) {
    // Field by field: what a render carries may grow, each new field's default the old bytes.
    pipeline::RenderSpec renderSpec;
    renderSpec.gray = gray;
    // All names are checked before any value is looked at. The lookups below ask only for names
    // they know, so without this loop a misspelt serpentin=True would be ignored and the picture
    // rendered without it.
    for (const auto& [key, value] : more) {
        const std::string name = py::str(key);
        const bool known =
            name == "palette" || std::any_of(std::begin(pipeline::kMethodOptionNames),
                                             std::end(pipeline::kMethodOptionNames),
                                             [&](const auto& o) { return o.name == name; });
        if (!known)
            throw py::type_error("render() got an unexpected keyword argument '" + name +
                                 "' (it takes " + KeywordNames() + ")");
    }
    const py::object none = py::none();
    // A keyword left out and a keyword given as None come back alike, which lets the steps below
    // test for None alone.
    const auto given = [&](std::string_view name) -> py::object {
        const py::str key(std::string{name});
        return more.contains(key) ? py::object(more[key]) : none;
    };
    const pipeline::MethodInfo* info = method.is_none() ? nullptr : &MethodOf(method);
    renderSpec.method = info;
    // Every option is checked and set through the table, so a row that gains one needs nothing
    // here; one a method does not take is refused in the command line's words.
    for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames) {
        // The value is checked before the method's right to it, so luma=1 is a TypeError even for
        // a method without luma. The spec may already hold the value when a refusal below throws,
        // but it is then discarded.
        if (!GiveOption(renderSpec, option, given(option.name))) continue;
        if (!info) throw py::value_error(std::string(option.name) + " needs a method");
        if (!info->Takes(option.option))
            throw py::value_error(pipeline::NotTakenMessage(*info, option.name));
    }
    const py::object paletteGiven = given("palette");
    // Without a method the spec carries the gray flag alone, so a palette or level count would
    // have no effect and is refused instead of dropped.
    if (!info) {
        if (!paletteGiven.is_none()) throw py::value_error("palette needs a method");
        if (!levels.is_none())
            throw py::value_error("levels needs a method that takes a level count");
        return renderSpec;
    }
    if (!paletteGiven.is_none()) renderSpec.palette = PaletteOf(paletteGiven);
    // This is asked with a null palette as well, so a palette that is missing and a palette the
    // method has no use for are both judged in one place.
    if (const std::string refusal =
            pipeline::PaletteRefusal(*info, renderSpec.palette.get(), renderSpec.device);
        !refusal.empty())
        throw py::value_error(refusal);
    const std::string named =
        "method " + std::to_string(info->code) + " (" + std::string(info->name) + ")";
    // A method without levels refuses a count rather than ignoring it, and the spec keeps its
    // default levelCount.
    if (!info->TakesLevelCount()) {
        if (!levels.is_none()) throw py::value_error(named + " takes no levels");
        return renderSpec;
    }
    if (levels.is_none()) throw py::value_error(named + " needs levels, " + LevelRange());
    const std::optional<long long> count = WholeNumber(levels);
    if (!count)
        throw py::type_error("levels must be " + LevelRange() + ", not " +
                             std::string(py::repr(levels)));
    if (*count < halftone::kMinLevelCount || *count > halftone::kMaxLevelCount)
        throw py::value_error("levels must be " + LevelRange() + ", not " +
                              std::string(py::str(levels)));
    renderSpec.levelCount = static_cast<std::int32_t>(*count);
    return renderSpec;
}

// The pool a call runs on: threads when given, else QUENBY_THREADS or the machine's, as the
// command line chooses.
struct PoolChoice {
    int threads = 1;
    parallel::Sharing sharing = parallel::Sharing::kExact;
};

// An explicit count or one from the environment is held to exactly; only the machine's default
// yields to load. A bad environment setting raises here, but not when threads= is given, since the
// environment is then never read.
PoolChoice PoolOf(std::optional<int> threads) {
    if (threads) {
        if (*threads < 1 || *threads > parallel::kMaxThreads)
            throw py::value_error("threads must be a whole number from 1 to " +
                                  std::to_string(parallel::kMaxThreads) + ", not " +
                                  std::to_string(*threads));
        return {*threads, parallel::Sharing::kExact};
    }
    const parallel::ThreadSetting setting = parallel::ThreadsFromEnvironment();
    if (!setting.error.empty()) throw py::value_error(setting.error);
    return {setting.threads,
            setting.given ? parallel::Sharing::kExact : parallel::Sharing::kYieldToLoad};
}

// Sharing is part of the comparison: four threads held to exactly and four that yield to load need
// different pools.
bool operator==(const PoolChoice& a, const PoolChoice& b) {
    return a.threads == b.threads && a.sharing == b.sharing;
}

// The calling thread's pool for a choice, kept between calls: starting the workers costs more
// than rendering a small picture. A process forked since has no workers behind the pool it
// inherited, which is left to leak (its destructor would wait for them), and makes its own.
parallel::ThreadPool& PoolFor(const PoolChoice& choice) {
    struct Kept {
        std::unique_ptr<parallel::ThreadPool> pool;
        PoolChoice choice;
        pid_t process = 0;
    };
    // Each calling thread keeps its own pool, so two Python threads rendering at once share no
    // workers and need no lock here.
    thread_local Kept kept;
    // The release has to come before any reset, which would run the destructor in the forked
    // child. It also leaves the pointer null, so the test below builds a new pool even when the
    // choice is the same.
    if (kept.pool && kept.process != ::getpid()) static_cast<void>(kept.pool.release());
    // Only the latest choice is kept: a caller that alternates threads=2 and threads=4 pays for
    // new workers on every call.
    if (!kept.pool || !(kept.choice == choice)) {
        // The old workers end before the new ones start. If the constructor throws, the pointer is
        // left empty and the next call starts afresh.
        kept.pool.reset();
        kept.pool = std::make_unique<parallel::ThreadPool>(choice.threads, choice.sharing);
        kept.choice = choice;
        kept.process = ::getpid();
    }
    return *kept.pool;
}

// A path as the file system takes it (str, bytes or os.PathLike), and as messages show it.
struct PathArgument {
    std::string bytes;
    py::object label;
};

// The bytes are for opening the file, the decoded label for messages, so b'a.png' is shown as
// a.png. An object that is no path raises fsencode's own TypeError.
PathArgument PathOf(const py::handle& path) {
    const py::module_ os = py::module_::import("os");
    return {os.attr("fsencode")(path).cast<std::string>(), os.attr("fsdecode")(path)};
}

// Checks the arguments in turn (pixels, spec, threads), then renders into a new array with the GIL
// released. The array is allocated only once the arguments have passed.
py::array_t<std::uint8_t> Render(const py::handle& pixels, const py::handle& method,
                                 const py::handle& levels, bool gray, std::optional<int> threads,
                                 const py::kwargs& more) {
    const PixelView view = ViewPixels(pixels, "pixels");
    const pipeline::RenderSpec renderSpec = SpecOf(method, levels, gray, more);
    const PoolChoice choice = PoolOf(threads);
    py::array_t<std::uint8_t> out = NewPixels(view.width, view.height);
    // A plain pointer is taken while the GIL is held, so that the released section below works on
    // raw memory and never goes through the Python object.
    std::uint8_t* const work = out.mutable_data();
    // Kept outside the block so that a shortage of memory can be raised after the GIL is back.
    pipeline::Applied applied = pipeline::Applied::kRan;
    {
        const py::gil_scoped_release release;
        parallel::ThreadPool& pool = PoolFor(choice);
        const halftone::ThisThreadPoolScope scope(&pool);
        // Most renders have a red-first form, which spares reversing every pixel in and out.
        const std::optional<pipeline::RenderSpec> redFirst = pipeline::RedFirst(renderSpec);
        // Three steps depend on redFirst and must agree: how pixels are loaded, which spec runs
        // and whether channels are swapped at the end. If one differed from the others, red and
        // blue would come out exchanged.
        if (redFirst)
            CopyPixels(view, work, pool);
        else
            ToWork(view, work, pool);
        pipeline::RenderRows render(redFirst ? *redFirst : renderSpec, view.width, view.height,
                                    pipeline::RenderRows::kWholePicture);
        // One call covers every row, matching the whole-picture mode the renderer was made with.
        applied = render.Rows(work, view.height);
        if (!redFirst) SwapRedBlue(work, view.width, view.height, pool);
    }
    if (applied == pipeline::Applied::kNoMemory)
        Raise(PyExc_MemoryError,
              pipeline::NoMemoryMessage(renderSpec.method->function, view.width, view.height));
    return out;
}

// Measures result against original on packed copies of both, so neither caller's array is changed,
// not even by the gray pass.
py::dict FiguresOf(const py::handle& original, const py::handle& result, bool gray,
                   std::optional<int> threads) {
    const PixelView given = ViewPixels(original, "original");
    const PixelView made = ViewPixels(result, "result");
    // The measuring below takes one width and height for both pictures, so unequal sizes must be
    // refused here. The message gives height before width, the order of numpy's shape.
    if (given.width != made.width || given.height != made.height)
        throw py::value_error("original and result must be the same size, not " +
                              std::to_string(given.height) + " x " + std::to_string(given.width) +
                              " and " + std::to_string(made.height) + " x " +
                              std::to_string(made.width));
    const PoolChoice choice = PoolOf(threads);
    quality::Figures figures;
    {
        const py::gil_scoped_release release;
        parallel::ThreadPool& pool = PoolFor(choice);
        std::vector<std::uint8_t> before(given.Pixels() * 3), after(made.Pixels() * 3);
        // Both pictures go through ToWork, which gives the core's blue-first order. The luma in
        // quality/Figures.cpp weighs byte 2 of a pixel as red, so plain RGB would exchange the
        // weights of red and blue.
        ToWork(given, before.data(), pool);
        ToWork(made, after.data(), pool);
        // Only the original is grayed. The result was made from the gray picture already, and
        // measuring it against the coloured one would charge the method with the loss of colour.
        if (gray) pipeline::ToGray(before.data(), given.width, given.height);
        figures = quality::MeasureAgainstReference(before.data(), after.data(), given.width,
                                                   given.height, &pool);
    }
    return py::dict("psnr"_a = figures.psnr, "eye_psnr"_a = figures.eyePsnr,
                    "ssim"_a = figures.ssim, "tone"_a = figures.tone, "colours"_a = figures.colours,
                    "reference"_a = std::string(quality::ReferenceName(figures.reference)));
}

// Works in two released sections, because the result array needs the GIL to be made and its size
// is known only once the file has been decoded.
py::array_t<std::uint8_t> Read(const py::handle& pathObject, std::optional<int> threads) {
    const PathArgument path = PathOf(pathObject);
    const PoolChoice choice = PoolOf(threads);
    // Held by pointer so that the decoded picture can be freed as soon as its rows are copied,
    // before the function returns.
    auto picture = std::make_unique<image::CMyDIB>();
    int openError = 0;
    int loaded = 0;
    {
        const py::gil_scoped_release release;
        // Opened here rather than by Load, whose text is the dialog's: "PATH: reason" instead.
        const platform::OpenResult opened = platform::OpenForReading(path.bytes);
        if (opened.file) {
            loaded = picture->Read(*opened.file);
            opened.file->Close();
        } else {
            openError = opened.error;
        }
    }
    // A positive code is an errno and goes in as its own argument, so that Python picks the
    // matching subclass. The line below takes codes that are no errno and passes the text alone.
    if (openError > 0)
        Raise(PyExc_OSError, openError, Told(path.label, platform::DescribeError(openError)));
    if (openError != 0) Raise(PyExc_OSError, Told(path.label, platform::DescribeError(openError)));
    // loaded is also 0 when the file never opened, so the open errors above must be dealt with
    // first; the picture has no error of its own to report in that case.
    if (!loaded) {
        const image::LoadError& error = picture->GetLastError();
        const py::str message = Told(path.label, error.message);
        // Raise does not return, so no case falls into the next. Failures that are neither the
        // system's nor memory's are laid to the file's content and become ValueError.
        switch (error.kind) {
            case image::LoadFailure::kCannotOpen:
            case image::LoadFailure::kInputOutput:
                Raise(PyExc_OSError, message);
            case image::LoadFailure::kOutOfMemory:
                Raise(PyExc_MemoryError, message);
            default:
                Raise(PyExc_ValueError, message);
        }
    }
    // The size is read now because the picture is gone after the second released section.
    const std::int32_t width = picture->GetWidth(), height = picture->GetHeight();
    py::array_t<std::uint8_t> out = NewPixels(width, height);
    std::uint8_t* const rgb = out.mutable_data();
    {
        const py::gil_scoped_release release;
        parallel::ThreadPool& pool = PoolFor(choice);
        StoredToRgb(picture->GetBits(), picture->GetStride(), width, height, rgb, pool);
        // Freed inside the released section, after the last use of its bits, so that giving back a
        // large picture does not hold up other Python threads.
        picture.reset();
    }
    return out;
}

// Wraps the pixels as a BMP in memory, loads that into a picture and hands it to the writer, so
// arrays take the same way out as pictures read from files. Format and size are settled before any
// pixel is copied.
void Write(const py::handle& pathObject, const py::handle& pixels,
           const std::optional<std::string>& formatName, std::optional<int> threads) {
    const PathArgument path = PathOf(pathObject);
    const PixelView view = ViewPixels(pixels, "pixels");
    const std::string known = " (known: " + image::KnownFormatNames() + ")";
    std::optional<image::OutputFormat> format;
    // A format given by name wins over the extension: path 'a.png' with format='bmp' writes a BMP.
    if (formatName) {
        format = image::FormatByName(*formatName);
        if (!format) throw py::value_error("unknown format: " + *formatName + known);
    } else {
        format = image::FormatOfPath(path.bytes);
        if (!format)
            Raise(PyExc_ValueError, Told(path.label, "cannot tell the format from its extension" +
                                                         known + "; name one with format="));
    }
    const PoolChoice choice = PoolOf(threads);
    // BMP rows are padded to a multiple of four bytes: a picture 5 pixels wide has 15 bytes of
    // colour and a stride of 16.
    const std::uint64_t stride = image::StrideOf(24, view.width);
    // This has to come before the buffer is allocated, since it is what refuses a picture too
    // large for the BMP size fields.
    const auto headers = image::EncodeBmpHeaders(view.width, view.height, stride);
    if (!headers)
        Raise(PyExc_ValueError, Told(path.label, "a picture of " + std::to_string(view.width) +
                                                     " x " + std::to_string(view.height) +
                                                     " pixels is more than 4 GiB of 24-bit rows"));
    image::CMyDIB picture;
    int loaded = 0;
    image::WriteResult written;
    {
        const py::gil_scoped_release release;
        parallel::ThreadPool& pool = PoolFor(choice);
        {
            // The pixels as a 24-bit BMP in memory, which the picture takes as its stored rows.
            std::vector<std::uint8_t> file(image::kBmpHeadersSize + stride * view.height);
            std::copy(headers->begin(), headers->end(), file.begin());
            ToStored(view, stride, file.data() + image::kBmpHeadersSize, pool);
            // The buffer moves into the memory file, and the enclosing block ends it before
            // WritePicture runs, so these bytes are not held while the output is encoded.
            platform::MemoryFile memory(std::move(file));
            loaded = picture.Read(memory);
        }
        // Skipped after a failed load; written then keeps its default, which is never looked at
        // because the load error below raises first.
        if (loaded) written = image::WritePicture(picture, path.bytes, *format, &pool);
    }
    if (!loaded) {
        const image::LoadError& error = picture.GetLastError();
        Raise(error.kind == image::LoadFailure::kOutOfMemory ? PyExc_MemoryError : PyExc_ValueError,
              Told(path.label, error.message));
    }
    // A refusal concerns the picture and is a ValueError, such as colours offered to PBM. An input
    // or output failure is an OSError with the message alone, so its errno is not set.
    switch (written.kind) {
        case image::WriteFailure::kNone:
            return;
        case image::WriteFailure::kRefused:
            Raise(PyExc_ValueError, Told(path.label, written.message));
        case image::WriteFailure::kInputOutput:
            Raise(PyExc_OSError, Told(path.label, written.message));
    }
}

// Any kind other than diffusion is named threshold, so a new kind in the table needs a case here.
// OutputName works in the same way.
std::string KindName(pipeline::MethodKind kind) {
    return kind == pipeline::MethodKind::kDiffusion ? "diffusion" : "threshold";
}

std::string OutputName(pipeline::OutputKind output) {
    return output == pipeline::OutputKind::kBlackAndWhite ? "black-and-white" : "per-channel";
}

}  // namespace
}  // namespace python

// The name here must match the extension's file name, because Python looks for an initialising
// function made from it when it imports the module.
PYBIND11_MODULE(_quenby, m) {
    using pipeline::MethodInfo;
    // Each docstring starts with its signature in Python's terms.
    py::options options;
    // This acts on the definitions that follow and lasts as long as the options object, so it must
    // stand before the first of them.
    options.disable_function_signatures();
    m.doc() = "Quenby's halftoning methods, figures, readers and writers on numpy arrays.";

    // No constructor is bound, so calling Method() from Python raises TypeError.
    py::class_<MethodInfo>(m, "Method",
                           "One row of the method table. Methods are had from quenby.methods() "
                           "or quenby.find_method(), never made.")
        .def_property_readonly(
            "code", [](const MethodInfo& i) { return i.code; },
            "The method's code, as quenby-render -m takes it.")
        .def_property_readonly(
            "name", [](const MethodInfo& i) { return std::string(i.function); },
            "The method's function name: 'FloydSteinbergMono'.")
        .def_property_readonly(
            "short_name", [](const MethodInfo& i) { return std::string(i.name); },
            "Short, lower case, fit for a file name: 'fs'.")
        .def_property_readonly(
            "caption", [](const MethodInfo& i) { return std::string(i.caption); },
            "The dialog's caption of the method.")
        .def_property_readonly(
            "description", [](const MethodInfo& i) { return std::string(i.description); },
            "One line: what comes out.")
        .def_property_readonly(
            "kind", [](const MethodInfo& i) { return python::KindName(i.kind); },
            "'threshold' (each pixel on its own) or 'diffusion' (errors flow down the rows).")
        .def_property_readonly(
            "output", [](const MethodInfo& i) { return python::OutputName(i.output); },
            "'black-and-white' or 'per-channel'.")
        .def_property_readonly("takes_levels", &MethodInfo::TakesLevelCount,
                               "Whether render() needs levels= for this method.")
        .def_property_readonly("needs_palette", &MethodInfo::NeedsPalette,
                               "Whether render() needs palette= for this method.")
        .def_property_readonly(
            "options",
            [](const MethodInfo& i) {
                // Collected in the order of the option table and returned as a tuple, so a caller
                // cannot change it. The names are the very keywords that SpecOf accepts.
                py::list taken;
                for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames)
                    if (i.Takes(option.option)) taken.append(std::string(option.name));
                return py::tuple(taken);
            },
            "The options render() takes for this method, by keyword: ('luma', 'strength').")
        .def("__repr__", [](const MethodInfo& i) {
            return "<quenby.Method " + std::to_string(i.code) + " " + std::string(i.name) + ">";
        });

    m.def(
        "methods",
        [] {
            // The list is new on each call, but its entries refer to the table's rows without
            // owning them. The reference policy is essential: by default pybind11 takes ownership
            // of a pointer and would delete a row when its Python object dies.
            py::list all;
            for (const MethodInfo& info : pipeline::Methods())
                all.append(py::cast(&info, py::return_value_policy::reference));
            return all;
        },
        "methods() -> list[Method]\n\nEvery method of the table, in code order.");
    m.def(
        "find_method",
        [](const py::handle& method) {
            // The same policy as in methods(), for the same reason. A Method passed in comes back
            // as the same row.
            return py::cast(&python::MethodOf(method), py::return_value_policy::reference);
        },
        "method"_a,
        "find_method(method) -> Method\n\nThe method of a code (int) or of a name or short name "
        "(str).\nRaises ValueError for an unknown method, TypeError for another type.");
    // The named arguments must stand in the order of Render's parameters. The trailing kwargs
    // parameter has no entry: pybind11 gathers palette and the options into it, and SpecOf checks
    // their names.
    m.def("render", &python::Render, "pixels"_a, "method"_a, "levels"_a = py::none(),
          "gray"_a = false, "threads"_a = py::none(),
          R"(render(pixels, method, levels=None, gray=False, threads=None, *, palette=None,
       device=False, strength=None, luma=False, linear=False, serpentine=False) -> numpy.ndarray

Runs a method over a picture and returns the result as a new array; pixels is left alone.

pixels:  a height x width x 3 numpy array of uint8 RGB values, in any strides
         (numpy.asarray(pil_image.convert('RGB')) is one).
method:  a code (int), a name or short name (str) or a Method; None runs the gray pass alone.
levels:  the level count, 1 to 256, for a method whose takes_levels is true; none otherwise.
gray:    run the gray pass, (r + g + b) // 3 in every channel, before the method.
threads: threads to run on, 1 to 256; by default QUENBY_THREADS, else every processor.
palette: for a method whose needs_palette is true, and for no other: a built-in palette's
         name ('acep7', as quenby-render --list-palettes gives them), a palette file (a GIMP
         palette, a list of hex colours or a picture), or 1 to 256 colours as an N x 3 array
         or a sequence of (r, g, b) values 0 to 255.

The options, each for the methods whose options name it (Method.options) and refused for the
others, as quenby-render refuses them:
device:     write each palette index's device colour (a measured built-in palette's).
strength:   the error-conserving diffusion methods pass on this percentage of each error,
            0 to 100 (100, the default, is the method itself).
luma:       the black-and-white methods take the luma gray (77 R + 150 G + 29 B + 128) >> 8.
linear:     the error-conserving diffusion methods measure values and errors in linear light.
serpentine: the diffusion methods scan odd rows right to left with the filter mirrored.

The result's bytes are quenby-render's for the same picture and options, whatever the thread
count. The GIL is released while the method runs.
Raises TypeError for an array that is not uint8 or for an argument of the wrong type or name,
ValueError for another shape, an empty array, an unknown method, a level count or strength out
of range, an option the method does not take, a palette method without a palette or a palette
that cannot be read (OSError when its file cannot be opened), MemoryError when the method cannot
have its memory.)");
    // None for threads reaches FiguresOf as an empty optional, which PoolOf takes as a request for
    // the environment's or the machine's count.
    m.def("figures", &python::FiguresOf, "original"_a, "result"_a, "gray"_a = false,
          "threads"_a = py::none(),
          R"(figures(original, result, gray=False, threads=None) -> dict

The quality figures of a result against the picture it was made from, as quenby-render
--metrics gives them: psnr, eye_psnr (inf when the pictures are equal), ssim, tone, colours, and
reference ('original', or 'gray' for a result of grays, measured against the gray picture its
method saw). gray says the result was rendered with gray=True.
Both arrays as render() takes them, of the same size.)");
    m.def("read", &python::Read, "path"_a, "threads"_a = py::none(),
          R"(read(path, threads=None) -> numpy.ndarray

Reads a BMP, PNG, JPEG or Netpbm picture into a new height x width x 3 uint8 RGB array.
Raises OSError when the file cannot be opened or read and ValueError when it is not a picture
Quenby takes, with quenby-render's message ("PATH: reason").)");
    // With format left at None, Write receives an empty optional and goes by the path's extension.
    m.def("write", &python::Write, "path"_a, "pixels"_a, "format"_a = py::none(),
          "threads"_a = py::none(),
          R"(write(path, pixels, format=None, threads=None) -> None

Writes pixels (as render() takes them) to path, whole or not at all: on any failure a file
already there stays as it was. format is 'bmp', 'png', 'pbm', 'pgm' or 'ppm'; by default the
path's extension tells it. PNG is written in the smallest exact form (1-bit, a palette, RGB).
Raises ValueError when the format is unknown or the picture does not go into it (PBM holds only
black and white, PGM only grays) and OSError when the file cannot be written, with
quenby-render's message ("PATH: reason").)");
}
