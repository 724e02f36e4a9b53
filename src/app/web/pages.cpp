// SPDX-License-Identifier: Apache-2.0
#include "pages.h"

#include "comparison_table.h"
#include "frame_size.h"
#include "html_escape.h"
#include "report_format.h"
#include "score_rules.h"
#include "sweep_report.h"
#include "text_table.h"
#include "utc_time.h"

namespace {

// Writes each page's data as HTML: a function per page joins a body string from forms, fact lists,
// tables and preformatted text, and returns it with the page's title. Cells given to MarkupTable
// are markup already, so their text is escaped or linked here first, while Table is handed plain
// text; mixing the two up would show tags as text or let stored text act as markup. The empty
// elements with an id are places for the page's script to draw in. The links and forms use the
// parameter names that the loaders read.
std::string SizeOf(const TSweepFilter& filter) {
  return filter.FrameWidth ? FrameSizeText(*filter.FrameWidth, *filter.FrameHeight) : "";
}

// A UUID (a fleet's id) is named by its first 8 digits, as the terminal does.
std::string SweepLink(const std::string& id) {
  // Only the text is cut; the address keeps the whole id, which the lookup needs. An id shorter
  // than 8 characters, such as 42, is shown whole.
  return Link(UrlWith("/sweep", {{"id", id}}), id.substr(0, 8));
}

std::string HostHeading(bool namesMachines) {
  return namesMachines ? "Host" : "Host (processor)";
}

// The trend needs an adapter and a size. An empty host reads as none given, and the trend then
// covers every host.
std::string TrendUrl(const std::string& host, const std::string& adapter, const std::string& size) {
  return UrlWith("/trend", {{"host", host}, {"adapter", adapter}, {"size", size}});
}

// The lines are escaped but the class is not, so it must be a fixed word of the caller's.
std::string Preformatted(const std::vector<std::string>& lines, const std::string& htmlClass) {
  std::string html = "<pre class=\"" + htmlClass + "\">";
  for (const std::string& line : lines) {
    html += Escaped(line) + "\n";
  }
  return html + "</pre>\n";
}

// A choice of the values a filter takes, "any" first.
std::string Choice(const char* label, const char* name, const std::vector<std::string>& values,
                   const std::optional<std::string>& chosen) {
  // "any" sends an empty value, which the loader reads as no filter. Label and name go in as they
  // are and must be fixed text.
  std::string html = std::string("<label>") + label + " <select name=\"" + name +
                     "\"><option value=\"\">any</option>";
  for (const std::string& value : values) {
    // An empty `chosen` equals no value, so no option is marked and the browser shows the first,
    // "any".
    html += "<option" + std::string(chosen == value ? " selected" : "") + " value=\"" +
            Escaped(value) + "\">" + Escaped(value) + "</option>";
  }
  return html + "</select></label>\n";
}

// A GET form, so the pair ends up in the address and a comparison can be linked to. Submitted with
// both fields blank, it leads back to the form alone.
std::string ComparisonForm(const std::optional<std::string>& baseline,
                           const std::optional<std::string>& current) {
  const auto field = [](const char* label, const char* name, const std::optional<std::string>& id) {
    return std::string("<label>") + label + " <input type=\"text\" name=\"" + name + "\" value=\"" +
           Escaped(id.value_or("")) + "\"></label>\n";
  };
  return "<form class=\"compare\" method=\"get\" action=\"/compare\">\n" +
         field("Baseline sweep", "baseline", baseline) +
         field("Current sweep", "current", current) +
         "<button type=\"submit\">Compare</button>\n</form>\n";
}

std::string Optional(const std::optional<double>& value, int decimals, const char* unit = "") {
  // An unknown value gives an empty text without its unit, so it is not mistaken for a zero.
  return value ? FixedNumber(*value, decimals) + unit : "";
}

std::string Percent(const std::optional<double>& share) {
  // The share is a fraction: 0.125 is shown as 12.5%.
  return share ? FixedNumber(*share * 100.0, 1) + "%" : "";
}

std::string Facts(const std::vector<std::pair<std::string, std::string>>& facts) {
  std::string html = "<dl class=\"facts\">\n";
  for (const auto& [name, value] : facts) {
    // Callers can list each fact they might have and pass an empty text for an unknown one, which
    // then leaves no row.
    if (!value.empty()) {
      html += "<dt>" + Escaped(name) + "</dt><dd>" + Escaped(value) + "</dd>\n";
    }
  }
  return html + "</dl>\n";
}

// What the facts of a host say of it in a line.
std::string HostText(const std::optional<THostFacts>& host) {
  if (!host) {
    return "";
  }
  std::string text = host->Processor.value_or("");
  if (host->LogicalCores) {
    text += ", " + std::to_string(*host->LogicalCores) + " threads";
  }
  if (host->MemoryBytes) {
    // Divides by 2^30: 17179869184 bytes are shown as 16.0 GiB. The conversion to double comes
    // first, so the fraction is kept.
    text += ", " + FixedNumber(static_cast<double>(*host->MemoryBytes) / (1 << 30), 1) + " GiB";
  }
  return text;
}

}  // namespace

THtmlPage SweepListHtml(const TSweepList& list) {
  const TSweepFilter& filter = list.Filter;
  // The form has no page field, so a new filter starts at the first page; the old page number
  // might not exist in a shorter list.
  std::string body = "<form class=\"filter\" method=\"get\" action=\"/\">\n" +
                     Choice("Host", "host", list.Facets.Hosts, filter.Host) +
                     Choice("Adapter", "adapter", list.Facets.Adapters, filter.Adapter) +
                     Choice("Frame size", "size", list.Facets.Sizes,
                            filter.FrameWidth ? std::optional(SizeOf(filter)) : std::nullopt) +
                     Choice("Status", "status", list.Facets.Statuses, filter.Status) +
                     "<button type=\"submit\">Filter</button>\n</form>\n";
  body += "<p class=\"count\">" + std::to_string(list.Total) + " sweeps, page " +
          std::to_string(list.Page) + " of " + std::to_string(list.PageCount) + "</p>\n";
  std::vector<std::vector<std::string>> rows;
  for (const TSweepLine& line : list.Lines) {
    std::string totals;
    for (const TLineTotal& total : line.Totals) {
      // The line breaks between totals are markup, so only the test's name is escaped, and the
      // finished cell must not be escaped again.
      totals += (totals.empty() ? "" : "<br>") + Escaped(total.Test) + ": " +
                (total.Total ? std::to_string(*total.Total) : "-");
    }
    const std::string size = FrameSizeText(line.FrameWidth, line.FrameHeight);
    // In units of 1e9, to fit the column's heading: 1234000000 is shown as 1.23.
    const std::string peak =
        line.PeakCandidatesPerSecond ? FixedNumber(*line.PeakCandidatesPerSecond / 1e9, 2) : "-";
    // The cells must stay in the order of the headings below, and there is one flag for each
    // column: nine of each.
    rows.push_back({SweepLink(line.Id), Escaped(line.Date), Escaped(line.Host),
                    Escaped(line.Adapter), Escaped(size), Escaped(line.Status), totals, peak,
                    Link(TrendUrl(line.Host, line.Adapter, size), "trend")});
  }
  body +=
      MarkupTable({"Sweep", "Date", HostHeading(list.NamesMachines), "Adapter", "Frame size",
                   "Status", "Totals", "Peak (G candidates/s)", ""},
                  rows, {true, false, false, false, false, false, false, true, false}, "sweeps");
  // Carries the current filter along, so that paging stays within the same selection. Parts that
  // are not set are passed as empty, which the loader reads as no filter.
  const auto pageUrl = [&](int64_t page) {
    return UrlWith("/", {{"host", filter.Host.value_or("")},
                         {"adapter", filter.Adapter.value_or("")},
                         {"size", SizeOf(filter)},
                         {"status", filter.Status.value_or("")},
                         {"page", std::to_string(page)}});
  };
  body += "<nav class=\"pages\">";
  // Pages count from the newest sweeps, so a lower number is newer. Either link is left out where
  // there is no such page.
  if (list.Page > 1) {
    body += Link(pageUrl(list.Page - 1), "Newer") + " ";
  }
  if (list.Page < list.PageCount) {
    body += Link(pageUrl(list.Page + 1), "Older");
  }
  body += "</nav>\n";
  return {list.NamesMachines ? "Sweeps of the fleet" : "Sweeps", body};
}

THtmlPage SweepPageHtml(const TSweepPage& page) {
  const TSweepResult& sweep = page.Result;
  const TAdapterFacts& adapter = sweep.Adapter;
  std::string body = Facts({
      {"Adapter", adapter.Name},
      {"Machine", page.NamesMachines ? page.Host : ""},
      {"Type", AdapterKindText(adapter.Kind).value_or("")},
      {"Driver", adapter.DriverName.value_or("") + " " + adapter.DriverVersion.value_or("")},
      {"Host", HostText(sweep.Host)},
      {"System",
       sweep.Host ? sweep.Host->Os.value_or("") + " " + sweep.Host->Kernel.value_or("") : ""},
      {"Frame size", sweep.SizeText()},
      {"Status", SweepStatusName(sweep.Status)},
      {"Started", sweep.StartTime ? UtcText(*sweep.StartTime) : ""},
      {"Duration", Optional(sweep.DurationSeconds, 1, " s")},
      {"Sample length", Optional(sweep.SampleSeconds, 3, " s")},
      {"Measured by", sweep.Program + " " + sweep.Version},
  });
  // The trend link takes page.Host, the name the list and its filter use, not the host facts in
  // the result. The form has this sweep filled in as the current one and leaves the baseline to
  // the reader.
  body += "<p>" +
          Link(TrendUrl(page.Host, adapter.Name, sweep.SizeText()), "Trend of this adapter") +
          "</p>\n" + ComparisonForm(std::nullopt, page.Id);
  body += "<h2>Report</h2>\n" + Preformatted(ReportLines(sweep, "."), "report");
  // Left empty here and in the next line; without the script the page still has its report and its
  // table of runs.
  body += "<h2>Charts</h2>\n<div id=\"charts\"></div>\n";
  body += "<h2>Where the time goes</h2>\n<div id=\"phases\"></div>\n";

  std::vector<std::vector<std::string>> rows;
  size_t next = 0;  // in page.Figures, which holds the measured runs in this order
  // Goes over all the plan's runs, not the figures, so that runs that were not measured appear
  // too, with their status and message.
  for (int32_t k = 0; k < sweep.Plan.RunCount(); ++k) {
    const TRunKey key = sweep.Plan.Run(k);
    const TRunResult& run = sweep.Run(key);
    std::vector<std::string> row = {sweep.Plan.Test(key.TestPos).Name, std::to_string(key.Temporal),
                                    std::to_string(key.Radius), RunStatusName(run.Status)};
    // Steps through the figures beside the plan and moves on only at a match. For runs measured,
    // failed, measured, the figures used are 0, none, 1. This works only while both are in the
    // same order: a figure that never matched would leave all later rows blank.
    const TRunFigures* figures = next < page.Figures.size() && page.Figures[next].Key == key
                                     ? &page.Figures[next++]
                                     : nullptr;
    std::string samples;
    // Reads only the samples that were done. A run that ended early still shows them, though its
    // fps cell is empty.
    for (int32_t s = 0; s < run.SamplesDone; ++s) {
      samples += (s > 0 ? " " : "") + FixedNumber(run.Samples[s].Rate(), 2);
    }
    // The rate is shown only for a run with figures, that is, a measured one.
    row.push_back(figures ? FixedNumber(run.Rate, 2) : "");
    row.push_back(figures && figures->Interval ? FixedNumber(figures->Interval->Low, 2) + " - " +
                                                     FixedNumber(figures->Interval->High, 2)
                                               : "");
    row.push_back(samples);
    row.push_back(figures ? Percent(figures->OtherShare) : "");
    row.push_back(figures ? Optional(figures->StepsPerSecond, 0) : "");
    row.push_back(run.Message);
    rows.push_back(std::move(row));
  }
  body += "<h2>Runs</h2>\n" +
          Table({"Test", "t", "r", "Status", "fps", "95% interval", "Samples (fps)",
                 "Other processes", "Machine speed (steps/s)", "Message"},
                rows, {false, true, true, false, true, true, true, true, true, false}, "runs");
  return {"Sweep " + page.Id, body};
}

// The form comes first whatever follows it, filled with the ids asked for, so one of them can be
// changed and sent again.
THtmlPage ComparisonHtml(const TComparisonPage& page) {
  std::string body = ComparisonForm(page.BaselineId, page.CurrentId);
  if (!page.Problem.empty()) {
    body += "<p class=\"problem\">Cannot compare: " + Escaped(page.Problem) + "</p>\n";
  }
  // Absent both when no sweeps were asked for and when they do not compare; the page is then the
  // form, with the reason if there is one.
  if (page.Comparison) {
    body += "<div id=\"charts\"></div>\n";
    std::vector<std::vector<std::string>> rows;
    for (const TRunComparison& run : page.Comparison->Runs) {
      // A run that only one sweep measured can lack a rate or a verdict; its cells stay blank and
      // the row is kept.
      rows.push_back({run.Test, std::to_string(run.T), std::to_string(run.R),
                      Optional(run.BaselineFps, 2), Optional(run.Fps, 2), Optional(run.Ratio, 3),
                      run.Shown() ? IntervalText(run.Shown()->RatioInterval, 3) : "",
                      RunVerdictCell(run)});
    }
    body += "<h2>Runs</h2>\n" +
            Table({"Test", "t", "r", "Baseline fps", "fps", "Ratio", "95% interval", "Verdict"},
                  rows, {false, true, true, true, true, true, true, false}, "comparison");
    body += "<h2>In full</h2>\n" + Preformatted(page.Lines, "report");
  }
  std::string title = "Compare";
  if (page.BaselineId && page.CurrentId) {
    title += " baseline sweep " + *page.BaselineId + " and sweep " + *page.CurrentId;
  }
  return {title, body};
}

THtmlPage LeaderboardHtml(const TLeaderboard& leaderboard) {
  std::string body = std::string("<p>Complete sweeps only; a host is ") +
                     (leaderboard.NamesMachines ? "a machine of the fleet" : "a processor model") +
                     ". Totals of different frame sizes do not compare.</p>\n";
  if (leaderboard.Rows.empty()) {
    body += "<p>No complete sweep is stored.</p>\n";
  }
  // One table for each group of neighbouring rows with the same test and frame size. The rows must
  // come sorted that way, or a group would be split over several tables and its ranks start again.
  for (size_t first = 0; first < leaderboard.Rows.size();) {
    const TLeaderRow& head = leaderboard.Rows[first];
    std::vector<std::vector<std::string>> rows;
    size_t k = first;
    // The first row always matches itself, so k ends at least one past `first` and the outer loop
    // moves on.
    for (; k < leaderboard.Rows.size() && leaderboard.Rows[k].Test == head.Test &&
           leaderboard.Rows[k].FrameWidth == head.FrameWidth &&
           leaderboard.Rows[k].FrameHeight == head.FrameHeight;
         ++k) {
      const TLeaderRow& row = leaderboard.Rows[k];
      // The rank is the place within the group, so equal totals still get different ranks. Row 7
      // of a group that starts at row 5 is third: 7 - 5 + 1.
      rows.push_back({std::to_string(k - first + 1), row.Adapter,
                      std::to_string(RoundScore(row.Best)), std::to_string(RoundScore(row.Median)),
                      std::to_string(row.Sweeps), std::to_string(row.Hosts)});
    }
    body += "<h2>" +
            Escaped(head.Test + " at " + FrameSizeText(head.FrameWidth, head.FrameHeight)) +
            "</h2>\n" +
            Table({"Rank", "Adapter", "Best total", "Median total", "Sweeps", "Hosts"}, rows,
                  {true, false, true, true, true, true}, "leaderboard");
    first = k;
  }
  return {"Leaderboard", body};
}

THtmlPage TrendHtml(const TTrend& trend) {
  const TSweepFilter& filter = trend.Filter;
  // Without a host in the filter the fact names all hosts, in the words that fit the store, rather
  // than dropping out as an empty value would.
  std::string body = Facts(
      {{"Adapter", filter.Adapter.value_or("")},
       {"Frame size", SizeOf(filter)},
       {HostHeading(trend.NamesMachines),
        filter.Host.value_or(trend.NamesMachines ? "every machine of the fleet" : "every host")}});
  body += "<p>The latest " + std::to_string(kTrendSweeps) +
          " sweeps at most, each compared with the latest earlier one it can be; a run slower "
          "than there is marked.</p>\n";
  body += "<div id=\"charts\"></div>\n";
  std::vector<std::vector<std::string>> rows;
  for (const TTrendSweep& sweep : trend.Sweeps) {
    // The oldest sweep, or one that compares with none before it, has no baseline and gets two
    // blank cells. "none slower" is written only where a comparison was made.
    rows.push_back(
        {SweepLink(sweep.Id), Escaped(sweep.Date), sweep.Baseline ? SweepLink(*sweep.Baseline) : "",
         sweep.Baseline
             ? Link(UrlWith("/compare", {{"baseline", *sweep.Baseline}, {"current", sweep.Id}}),
                    sweep.SlowerCount == 0 ? "none slower"
                                           : std::to_string(sweep.SlowerCount) + " runs slower")
             : ""});
  }
  body += MarkupTable({"Sweep", "Date", "Compared with", "Verdict"}, rows,
                      {true, false, true, false}, "trend");
  return {trend.NamesMachines ? "Trend on the fleet" : "Trend", body};
}

THtmlPage ProblemHtml(const TPageProblem& problem) {
  // Any status other than 400 and 404 is titled as a store that could not be read.
  const char* title = problem.Status == 400   ? "Bad request"
                      : problem.Status == 404 ? "Not found"
                                              : "The results store cannot be read";
  // The message may hold text from the request, such as an unknown id, so it is escaped here.
  return {title, "<p class=\"problem\">" + Escaped(problem.Message) + "</p>\n"};
}
