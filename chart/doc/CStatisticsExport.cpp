/*
 * Turns a copied statistics document into heading and sample lines. TakeExportSnapshot copies the
 * setup, samples and charts; the constructor then picks the columns, builds the headings and works
 * out the longest possible line. Sample lines are written later from the same columns straight
 * into a buffer, singly or in batches, so headings and values share one order. The columns point
 * into the snapshot's chart copies, which the shared snapshot keeps alive.
 */
#include "chart/doc/CStatisticsExport.h"

#include "chart/doc/ExportNumbers.h"

#include "model/CModelDefinition.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CSubStatisticsSetup.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace chartdoc {

namespace {

// An element with this flag set gets no column in the chart exports.
constexpr std::uint32_t kLeftOutOfExports = 0x800;
constexpr std::uint32_t kEventCounterKind = 0x4;

// snprintf in the C locale: the program never changes LC_NUMERIC, so "%g"
// always writes a point.
template <typename... Args>
std::string Format(const char* format, Args... args)
{
    // Short results need one pass. For longer ones snprintf has returned the full length, so a
    // second pass writes into a string of that size plus one for the terminator, which is then cut
    // off.
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n < 0)
        return {};
    if (static_cast<std::size_t>(n) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, args...);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

std::string RightAligned(const std::string& text, int width)
{
    // A negative width counts as zero. Text longer than the width is kept whole, so a long title
    // pushes the line out rather than losing characters.
    const std::size_t w = static_cast<std::size_t>(std::max(width, 0));
    return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

const CSubStatisticsSetup* Sub(const ExportSnapshot& s)
{
    return s.setup.GetSubSetup(s.subSetup);
}

bool Exported(const CStatisticsChartElementDefinition* e)
{
    return e && (e->GetFlags() & kLeftOutOfExports) == 0;
}

} // namespace

ExportSnapshot TakeExportSnapshot(const CStatisticsSamples& doc)
{
    ExportSnapshot s;
    s.setup = doc.GetSetup();
    s.subSetup = doc.GetSubSetupIndex();
    s.counterPage = doc.GetCounterPageIndex();
    s.samplePeriod = doc.GetSamplePeriod();
    s.samples = doc.GetSamples();
    // Sub reads the copied setup and index, so both must be filled in before this call. Without a
    // sub-setup the chart list stays empty.
    if (const CSubStatisticsSetup* sub = Sub(s)) {
        for (const CStatisticsChartDefinition* chart : sub->GetChartDefinitions()) {
            if (chart)
                s.charts.push_back(std::make_shared<const CStatisticsChartDefinition>(*chart));
        }
    }
    return s;
}

CStatisticsExport::CStatisticsExport(int kind, ExportSnapshot snapshot)
    : CStatisticsExport(kind, std::make_shared<const ExportSnapshot>(std::move(snapshot)))
{
}

CStatisticsExport::CStatisticsExport(int kind, std::shared_ptr<const ExportSnapshot> snapshot)
    : kind_(kind), snapshot_(std::move(snapshot))
{
    // With no snapshot valid_ stays false, and the line methods test it before they touch the
    // snapshot.
    if (!snapshot_)
        return;
    if (kind == kExportChartText || kind == kExportChartCsv) {
        // The headings come first, since they fill the column list whose widths are added up
        // below. A field may take its padded width or the number's own room, whichever is larger.
        BuildChartHeadings();
        valid_ = true;
        // Each number's field and its separator.
        lineRoom_ = static_cast<std::size_t>(std::max(10, kGeneralRoom));
        for (const ElementColumn& c : elements_)
            lineRoom_ += 1 + static_cast<std::size_t>(std::max(c.width, kGeneralRoom));
    } else if (kind == kExportCounterText || kind == kExportCounterCsv) {
        BuildCounterHeadings();
        valid_ = true;
        // The extra 1 is for the comma that CSV writes after the sample number, even when there
        // are no counters.
        lineRoom_ = 1 + static_cast<std::size_t>(std::max(8, kIntegerRoom));
        for (const CounterColumn& c : counters_)
            lineRoom_ += 1 + static_cast<std::size_t>(std::max(c.width, kIntegerRoom));
    }
}

// Both heading lines grow together, chart by chart: titles above, element names below. The text
// form leaves ten blanks over the time column.
void CStatisticsExport::BuildChartHeadings()
{
    const bool text = kind_ == kExportChartText;
    std::string titles = text ? std::string(10, ' ') : std::string();
    std::string names = text ? Format("%10s", "Time (s)") : std::string("Time (s)");
    {
        for (const auto& chart : snapshot_->charts) {
            if (!chart || chart->GetElementCount() == 0)
                continue;
            std::vector<ElementColumn> columns;
            for (std::size_t i = 0; i < chart->GetElementCount(); ++i) {
                const CStatisticsChartElementDefinition* e = chart->GetElementAt(i);
                // The width leaves a blank before a long name: 15 characters give 16, while short
                // names get 12.
                if (Exported(e))
                    columns.push_back({e, std::max(static_cast<int>(e->GetName().size()) + 1, 12), ElementEvaluator(*e)});
            }
            const std::string title = Format("%s (%s)", chart->GetName().c_str(), chart->GetUnit().c_str());
            if (text) {
                const int w = std::max(static_cast<int>(title.size()) + 1, 12);
                titles += " " + RightAligned(title, w);
                // Pads the title line so that the next chart's title starts over its own columns.
                // A title of 20 characters takes 22 places with its separator; of three columns of
                // 12, each 13 with separator, the first leaves 9, the second adds the 4 still
                // lacking and the third adds its full 13, making 39.
                int room = w + 1;
                bool overflowed = false;
                for (const ElementColumn& c : columns) {
                    if (overflowed) {
                        titles.append(static_cast<std::size_t>(c.width + 1), ' ');
                    } else if (c.width + 1 <= room) {
                        room -= c.width + 1;
                    } else {
                        titles.append(static_cast<std::size_t>(c.width + 1 - room), ' ');
                        overflowed = true;
                    }
                }
                for (const ElementColumn& c : columns) {
                    names += ' ';
                    names += RightAligned(c.element->GetName(), c.width);
                }
            } else {
                // The title stands over the chart's first column and the others get an empty
                // field, so both lines have the same number of fields.
                for (std::size_t k = 0; k < columns.size(); ++k) {
                    titles += ",";
                    if (k == 0)
                        titles += "\"" + title + "\"";
                    names += ",\"" + columns[k].element->GetName() + "\"";
                }
            }
            elements_.insert(elements_.end(), columns.begin(), columns.end());
        }
    }
    heading_ = {titles, names};
}

void CStatisticsExport::BuildCounterHeadings()
{
    const CModelDefinition* model = snapshot_->setup.GetModelDefinition();
    const auto* defs = model ? model->GetStatisticsCounterDefinitions() : nullptr;
    const CStatisticsEventCounter* page = snapshot_->setup.GetEventCounter(snapshot_->subSetup, snapshot_->counterPage);
    // The first sample decides how many slots there are; with no samples the definitions do.
    const std::size_t n = snapshot_->samples.empty() ? (defs ? defs->size() : 0) : snapshot_->samples.front().size();
    if (defs) {
        for (std::size_t slot = 0; slot < defs->size() && slot < n; ++slot) {
            const CStatisticsCounterDefinition* def = (*defs)[slot];
            if (!def)
                continue;
            std::string name = def->GetName();
            // Event counters begin at slot 4, so slot 6 reads counter 2 of the page. A disabled
            // counter loses its column, while a missing or unnamed one keeps the definition's
            // name.
            if ((def->GetKind() & kEventCounterKind) && slot >= 4 && page) {
                const CStatisticsEventExpression* counter = page->GetCounter(static_cast<int>(slot) - 4);
                if (counter) {
                    if (!counter->IsEnabled())
                        continue;
                    if (!counter->GetName().empty())
                        name = counter->GetName();
                }
            }
            // The slot is stored because skipped definitions make a column's position differ from
            // its place in the sample.
            counters_.push_back({slot, name, std::max(static_cast<int>(name.size()) + 1, 10)});
        }
    }
    std::string line;
    if (kind_ == kExportCounterText) {
        line = Format("%8s", "Sample");
        for (const CounterColumn& c : counters_)
            line += " " + RightAligned(c.name, c.width);
    } else {
        line = "\"Sample\",";
        // The first name gets no comma, since the one after "Sample" already separates it.
        for (std::size_t k = 0; k < counters_.size(); ++k)
            line += (k ? ",\"" : "\"") + counters_[k].name + "\"";
    }
    heading_ = {line};
}

double CStatisticsExport::Value(const ElementColumn& column, const Sample& sample) const
{
    const double value = column.value.Value(sample);
    // Written this way round, the test turns NaN into 0 as well as negative values.
    return value >= 0 ? value : 0;
}

std::string CStatisticsExport::GetSampleLine(std::size_t index) const
{
    std::string line;
    AppendSampleLine(line, index);
    return line;
}

void CStatisticsExport::AppendSampleLine(std::string& out, std::size_t index) const
{
    if (!valid_ || index >= snapshot_->samples.size())
        return;
    const std::size_t start = out.size();
    // Grows the buffer by the longest possible line, writes in place and trims to the real end, so
    // text already in out stays.
    out.resize(start + lineRoom_);
    char* end = WriteSampleLine(out.data() + start, index);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

char* CStatisticsExport::WriteSampleLine(char* p, std::size_t index) const
{
    if (!valid_ || index >= snapshot_->samples.size())
        return p;
    const Sample& sample = snapshot_->samples[index];
    if (kind_ == kExportChartText || kind_ == kExportChartCsv) {
        // The index becomes a double before the product, which avoids integer overflow. Sample 3
        // at a period of 500 ms gives 1.5 s.
        const double time = static_cast<double>(index) * snapshot_->samplePeriod / 1000.0;
        const bool text = kind_ == kExportChartText;
        p = PutGeneral(p, time, text ? 10 : 0);
        for (const ElementColumn& c : elements_) {
            *p++ = text ? ' ' : ',';
            p = PutGeneral(p, Value(c, sample), text ? c.width : 0);
        }
    } else {
        const bool text = kind_ == kExportCounterText;
        p = PutInteger(p, static_cast<int>(index), text ? 8 : 0);
        if (!text)
            *p++ = ',';
        for (std::size_t k = 0; k < counters_.size(); ++k) {
            const std::size_t slot = counters_[k].slot;
            // A sample shorter than the column list gives 0 for the slots it lacks.
            const auto v = static_cast<long long>(slot < sample.size() ? sample[slot] : 0);
            if (text)
                *p++ = ' ';
            else if (k)
                *p++ = ',';
            p = PutInteger(p, v, text ? counters_[k].width : 0);
        }
    }
    return p;
}

char* CStatisticsExport::WriteSampleLines(char* p, std::size_t first, std::size_t count) const
{
    if (!valid_ || first >= snapshot_->samples.size())
        return p;
    // The check above ensures that first is below the size, so the subtraction can't wrap. A count
    // running past the end is cut to the samples left.
    count = std::min(count, snapshot_->samples.size() - first);
    if (kind_ != kExportChartText && kind_ != kExportChartCsv) {
        for (std::size_t k = first; k < first + count; ++k) {
            p = WriteSampleLine(p, k);
            *p++ = '\r';
            *p++ = '\n';
        }
        return p;
    }
    const bool text = kind_ == kExportChartText;
    constexpr std::size_t kBatch = ElementEvaluator::kBatch;
    // Values lie element by element with a fixed stride of kBatch: element c of sample i is at c *
    // kBatch + i. A shorter last batch keeps the stride and leaves the tail unused.
    std::vector<double> values(elements_.size() * kBatch);
    for (std::size_t from = first; from < first + count; from += kBatch) {
        const std::size_t n = std::min(kBatch, first + count - from);
        ElementEvaluator::Counters counters[kBatch];
        // The batch's counters are gathered once and then shared by all elements.
        ElementEvaluator::CountersOf(snapshot_->samples, from, n, counters);
        for (std::size_t c = 0; c < elements_.size(); ++c)
            elements_[c].value.Values(std::span<const ElementEvaluator::Counters>(counters, n), values.data() + c * kBatch);
        // Values were found by element but lines go out by sample. Time, widths and the cut at
        // zero must match WriteSampleLine, or the two ways would give different text.
        for (std::size_t i = 0; i < n; ++i) {
            const double time = static_cast<double>(from + i) * snapshot_->samplePeriod / 1000.0;
            p = PutGeneral(p, time, text ? 10 : 0);
            for (std::size_t c = 0; c < elements_.size(); ++c) {
                const double value = values[c * kBatch + i];
                *p++ = text ? ' ' : ',';
                p = PutGeneral(p, value >= 0 ? value : 0, text ? elements_[c].width : 0);
            }
            *p++ = '\r';
            *p++ = '\n';
        }
    }
    return p;
}

} // namespace chartdoc
