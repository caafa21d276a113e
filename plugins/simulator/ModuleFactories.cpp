#include "plugins/simulator/ModuleContainer.h"

#include "plugins/simulator/Analyzer.h"
#include "plugins/simulator/AnalyzerHW.h"
#include "plugins/simulator/common/Bat.h"
#include "plugins/simulator/common/BatHW.h"
#include "plugins/simulator/common/Statistics.h"
#include "plugins/simulator/StatisticsHW.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/StartParameters.h"

namespace sim {

ModuleFactory DefaultModuleFactory(int id)
{
    switch (id) {
    case kModuleAnalyzer:
        return [](int, const ModuleContext& context) {
            ModuleParts parts;
            auto hardware = std::make_unique<CAnalyzerHW>();
            auto module = std::make_unique<CAnalyzer>(context.dispatcher, hardware.get(), context.semaphore);
            parts.interruptHandler = module.get();
            parts.module = std::move(module);
            parts.data = std::move(hardware);
            return parts;
        };
    case kModuleChecker:
        return [](int, const ModuleContext& context) {
            ModuleParts parts;
            auto hardware = std::make_unique<CBatHW>();
            hardware->Load(CheckerFolder(), CBoardState::Instance().BusMode());
            auto module = std::make_unique<CBat>(context.dispatcher, hardware.get(), context.semaphore);
            parts.interruptHandler = module.get();
            parts.module = std::move(module);
            parts.data = std::move(hardware);
            return parts;
        };
    case kModuleStatistics:
        return [](int, const ModuleContext& context) {
            ModuleParts parts;
            auto hardware = std::make_unique<CStatisticsHW>();
            auto module = std::make_unique<CStatistics>(context.dispatcher, hardware.get(), context.semaphore);
            parts.interruptHandler = module.get();
            parts.module = std::move(module);
            parts.data = std::move(hardware);
            return parts;
        };
    default:
        return nullptr;
    }
}

} // namespace sim
