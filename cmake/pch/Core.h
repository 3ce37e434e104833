// The standard library, Qt Core and Gui and the heavy third-party headers
// most sources include, precompiled once per target.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <asio/io_context.hpp>
#include <asio/strand.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
