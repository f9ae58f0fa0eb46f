#pragma once

// Collects what is printed through Qt's logging while it lives, instead of
// letting it reach standard error: each line as "category: message", with
// its level. With `debug`, the launcher's debug lines are switched on too.

#include <QLoggingCategory>
#include <QString>
#include <mutex>
#include <string>
#include <vector>

class LogCapture {
public:
    struct Line {
        QtMsgType Type;
        std::string Text; // "lurvika.data: ..."
    };

    explicit LogCapture(bool debug = false) {
        QLoggingCategory::setFilterRules(debug ? QStringLiteral("lurvika.*.debug=true")
                                               : QStringLiteral("lurvika.*.debug=false"));
        std::lock_guard lock(Mutex());
        Current() = this;
        FPrevious = qInstallMessageHandler(&Handle);
    }
    ~LogCapture() {
        std::lock_guard lock(Mutex());
        qInstallMessageHandler(FPrevious);
        Current() = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const {
        std::lock_guard lock(Mutex());
        return FLines;
    }
    // The lines of exactly one level, in order.
    std::vector<std::string> Of(QtMsgType type) const {
        std::vector<std::string> texts;
        for (const Line& line : Lines())
            if (line.Type == type)
                texts.push_back(line.Text);
        return texts;
    }
    std::vector<std::string> Warnings() const { return Of(QtWarningMsg); }
    std::vector<std::string> Debug() const { return Of(QtDebugMsg); }

private:
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static LogCapture*& Current() {
        static LogCapture* current = nullptr;
        return current;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        std::lock_guard lock(Mutex());
        if (Current() == nullptr)
            return;
        const std::string category = context.category ? context.category : "default";
        Current()->FLines.push_back({type, category + ": " + message.toStdString()});
    }

    QtMessageHandler FPrevious = nullptr;
    std::vector<Line> FLines;
};
