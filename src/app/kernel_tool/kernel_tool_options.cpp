// SPDX-License-Identifier: Apache-2.0
#include "app/kernel_tool/kernel_tool_options.h"

#include <QCommandLineParser>
#include <cctype>
#include <charconv>
#include <cmath>

#include "frame_size.h"

namespace {

// Turns the command line of taluvic-kernel into options or one line of error, and holds the usage
// text. Qt's parser splits the words first; then each value is checked by itself, and last the
// values are checked against each other. The first problem found ends the parsing, and its line
// starts with the option or argument concerned. Help, version and the adapter list return early,
// since they need no kernel.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  // from_chars stops at the first character that does not fit, so the end is checked too: "12x" is
  // refused, as are " 12", "+12" and a number too large for T.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Quoted("--radius", "200", "is not a spatial radius from 0 to 127") gives "--radius: '200' is not
// a spatial radius from 0 to 127".
std::string Quoted(std::string_view option, std::string_view value, std::string_view why) {
  std::string line(option);
  line.append(": '").append(value).append("' ").append(why);
  return line;
}

// "WxH" with both sides from 1 to 16384 pixels.
bool ParseSize(std::string_view text, int& width, int& height) {
  // Parsed into locals first, so a refused size leaves the caller's width and height untouched.
  int32_t w = 0;
  int32_t h = 0;
  if (!ParseFrameSize(std::string(text), w, h) || w > 16384 || h > 16384) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

// The parser's own complaint, starting with the option it names: "--radius: missing value
// after '--radius'", "--speed: is not an option".
std::string ParserError(const QCommandLineParser& parser) {
  // Unknown options are looked at first, and only the first is named. A single letter gets one
  // dash, a longer name two.
  if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty()) {
    const std::string name = unknown[0].toStdString();
    return (name.size() == 1 ? "-" : "--") + name + ": is not an option";
  }
  std::string text = parser.errorText().toStdString();  // "Missing value after '--radius'."
  // Both positions are taken before the closing period is removed. They stay valid, because only
  // the end of the text changes.
  const size_t open = text.find('\'');
  const size_t close = text.rfind('\'');
  if (!text.empty() && text.back() == '.') {
    text.pop_back();
  }
  if (!text.empty()) {
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  // The text between the outer quotes becomes the start of the line. Without quotes both positions
  // are npos, the test fails and the text is returned alone.
  return open < close ? text.substr(open + 1, close - open - 1) + ": " + text : text;
}

}  // namespace

KernelToolCommandLine ParseKernelToolOptions(std::span<const std::string_view> arguments) {
  KernelToolCommandLine line;
  KernelToolOptions& options = line.Options;
  // Options filled in before the failure stay in the returned line, so a caller has to look at
  // Error before using them.
  auto fail = [&](std::string error) {
    line.Error = std::move(error);
    return line;
  };

  const QCommandLineOption help({"h", "help"}, "");
  const QCommandLineOption version("version", "");
  const QCommandLineOption listAdapters("list-adapters", "");
  const QCommandLineOption check("check", "");
  const QCommandLineOption adapter("adapter", "", "N|UUID");
  const QCommandLineOption size("size", "", "WxH");
  const QCommandLineOption radius("radius", "", "R");
  const QCommandLineOption h2("h2", "", "X");
  const QCommandLineOption offset("offset", "", "X");
  const QCommandLineOption framePattern("frames", "", "PATTERN");
  const QCommandLineOption input("input", "", "FILE");
  const QCommandLineOption output("output", "", "FILE");
  QCommandLineParser parser;
  parser.addOptions({help, version, listAdapters, check, adapter, size, radius, h2, offset,
                     framePattern, input, output});
  // QCommandLineParser takes the first word for the program's name, so one is put in front of the
  // arguments.
  QStringList words{"taluvic-kernel"};
  for (const std::string_view argument : arguments) {
    words.append(QString::fromUtf8(argument.data(), static_cast<qsizetype>(argument.size())));
  }
  // parse() only reports a problem, where process() would print it and exit; the caller keeps
  // control of both.
  if (!parser.parse(words)) {
    return fail(ParserError(parser));
  }
  // Help comes before version, and both before any value is checked: "--help --radius x" still
  // shows the help. An unknown option beside them has already failed above.
  if (parser.isSet(help)) {
    options.Help = true;
    return line;
  }
  if (parser.isSet(version)) {
    options.Version = true;
    return line;
  }
  options.ListAdapters = parser.isSet(listAdapters);
  options.Check = parser.isSet(check);
  // The last of an option given twice holds.
  const auto value = [&](const QCommandLineOption& option) -> std::optional<std::string> {
    if (!parser.isSet(option)) {
      return std::nullopt;
    }
    return parser.value(option).toStdString();
  };
  for (const QString& name : parser.positionalArguments()) {
    const std::string argument = name.toStdString();
    // A second name is refused even when it repeats the first.
    if (!options.Kernel.empty()) {
      return fail(Quoted("kernel", argument, "is a second kernel name; give one"));
    }
    std::optional<KernelIdentity> kernel = ParseKernelName(argument);
    if (!kernel) {
      return fail(Quoted("kernel", argument,
                         "is not a kernel name (PS1T0..PS3T2, PS4EVENT0..3, PS4ODDT0..3)"));
    }
    // The text is kept for messages, the parsed identity for the checks on radius and frame count.
    options.Kernel = argument;
    options.Name = *kernel;
  }
  if (const auto text = value(adapter)) {
    options.Adapter = *text;
  }
  // ParseSize writes straight into the options, and only when the size is accepted.
  if (const auto text = value(size);
      text && !ParseSize(*text, options.FrameWidth, options.FrameHeight)) {
    return fail(Quoted("--size", *text, "is not a frame size WxH of 1 to 16384 pixels"));
  }
  if (const auto text = value(radius)) {
    std::optional<int> r = ParseNumber<int>(*text);
    // `range` = 2r + 1 is a loop count of at most 255.
    if (!r || *r < 0 || *r > 127) {
      return fail(Quoted("--radius", *text, "is not a spatial radius from 0 to 127"));
    }
    options.Parameters.SpaceRadius = *r;
  }
  if (const auto text = value(h2)) {
    std::optional<float> number = ParseNumber<float>(*text);
    // from_chars also reads "inf" and "nan" as floats, so being a number is not enough. Zero is
    // allowed.
    if (!number || !std::isfinite(*number) || *number < 0.0f) {
      return fail(Quoted("--h2", *text, "is not a finite, non-negative number"));
    }
    options.Parameters.H2 = *number;
  }
  if (const auto text = value(offset)) {
    std::optional<float> number = ParseNumber<float>(*text);
    // Unlike --h2 this may be negative, which shifts the samples the other way.
    if (!number || !std::isfinite(*number)) {
      return fail(Quoted("--offset", *text, "is not a finite number"));
    }
    options.Parameters.Offset = *number;
  }
  // Remembered separately because options.Pattern cannot tell a pattern that was given from its
  // default.
  const bool patternGiven = parser.isSet(framePattern);
  if (const auto text = value(framePattern)) {
    std::optional<FramePattern> pattern = ParseFramePattern(*text);
    if (!pattern) {
      return fail(
          Quoted("--frames", *text, "is not a pattern (constant:V, ramp, noise:SEED, impulse)"));
    }
    options.Pattern = *pattern;
  }
  // Every --input counts, unlike the other options, and the order given is the order of the
  // stages.
  for (const QString& file : parser.values(input)) {
    options.InputFiles.push_back(file.toStdString());
  }
  if (const auto text = value(output)) {
    options.OutputFile = *text;
  }

  // Listing needs no kernel, so it leaves before the checks that do. The values given with it have
  // been checked all the same.
  if (options.ListAdapters) {
    return line;
  }
  if (options.Kernel.empty()) {
    return fail("kernel: none given");
  }
  // Waits until all arguments are read, since the radius and the kernel can come in either order.
  // An even kernel such as PS4EVENT1 with --radius 3 ends here.
  if (!ServesSpatialRadius(options.Name, options.Parameters.SpaceRadius)) {
    return fail(
        Quoted("--radius", std::to_string(options.Parameters.SpaceRadius),
               "does not suit " + options.Kernel + ", whose radii are " +
                   (options.Name.SpatialRadii == KernelIdentity::Radii::Even ? "even" : "odd")));
  }
  // The frame itself and t on each side: a kernel with t = 1 reads 3 frames, one with t = 2 reads
  // 5.
  const std::size_t frames = 2 * options.Name.TemporalRadius + 1;
  if (!options.InputFiles.empty() && patternGiven) {
    return fail("--input: give frame files or --frames, not both");
  }
  // No files at all is accepted, since the frames are then made from the pattern. Otherwise the
  // number must be exact.
  if (!options.InputFiles.empty() && options.InputFiles.size() != frames) {
    return fail(
        Quoted("--input", std::to_string(options.InputFiles.size()) + " files",
               "given; " + options.Kernel + " reads " + std::to_string(frames) + " frames"));
  }
  return line;
}

// Plain text, printed as it stands. Limits, defaults and kernel names are written out here, so a
// change to them in the parser or in the options has to be repeated in this text.
std::string KernelToolUsage() {
  return R"(Usage: taluvic-kernel KERNEL [options]
Runs one kernel (PS2T0, PS4ODDT1, ...) once on a frame set and writes its output.
An option's value follows it or is joined to it by '=': --size 64x32, --size=64x32.

  --adapter N|UUID   the adapter to use (default: the first); --list-adapters shows them
  --size WxH         frame size in pixels (default 32x8); a row holds 3W samples
  --radius R         spatial radius r (default 1); Test4 kernels take even or odd r
  --h2 X             weight scale H2 (default 1)
  --offset X         horizontal shift of the sample positions, in input texels (default 0)
  --frames PATTERN   constant:V, ramp, noise:SEED or impulse (default noise:1)
  --input FILE       a frame texture as raw 16-bit samples, once per frame in stage order
  --output FILE      write the output texels as raw 16-bit samples (red, green, blue, alpha)
  --check            compare with the reference model; exit status 1 above one step
                     (the model is plain scalar code: minutes at the full frame sizes)
  --help             this text
  --version          show the version and exit

Kernels: PS1T0, PS1T1, PS1T2 (Test1), PS2T0, PS2T1, PS2T2 (Test2), PS3T0, PS3T1, PS3T2
(Test3), PS4ODDT0..PS4ODDT3 for odd r and PS4EVENT0..PS4EVENT3 for even r (Test4); the
digit is the temporal radius t, and the kernel reads 2t + 1 frames.

Exit status: 0 done, 1 the check found a difference above one step, 2 bad input or
the kernel could not be run.
)";
}
