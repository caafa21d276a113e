#include "trace/serial/CSerialLaneView.h"
