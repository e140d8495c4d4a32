# Keeps the hand-offs between threads where the thread sanitizer sees them. With the runner's
# options it cannot see an order that Qt makes inside itself: a task started by QThreadPool::start
# or tryStart (QtConcurrent's calls start theirs so), or a call made through a blocking queued
# connection, orders nothing for it, and a race behind one is not reported. So src/ and tests/
# hand work to the pool through FunctionsForMultiThreading::TaskHandOff and call into the GUI
# thread through GuiThreadHandOff::callInGuiThread, which hand over with atomics it sees, and tests
# start their threads as a TestThread: a function QThread::create runs is called where it sees
# none of its accesses.
# cmake -DSOURCE_DIR=... -P handoff-check.cmake
cmake_minimum_required(VERSION 3.15)

# Each rule: a name, the folders it covers, a regular expression (CMake's: no \s or \b) that finds
# the call in code with its comments taken out, and a sample line it must find.
set(rules poolStart blockingConnection concurrentCall threadCreate)

set(poolStart_folders src tests)
set(poolStart_regex
    "((globalInstance\\(\\)|[Pp]ool(\\(\\))?)[ \t]*(\\.|->)[ \t]*(start|tryStart|startOnReservedThread)|(^|[^A-Za-z0-9_])(tryStart|QThreadPool::start))[ \t]*\\(")
set(poolStart_sample "    QThreadPool::globalInstance()->start(task)")

set(blockingConnection_folders src tests)
set(blockingConnection_regex "BlockingQueuedConnection")
set(blockingConnection_sample
    "    QMetaObject::invokeMethod(receiver, call, Qt::BlockingQueuedConnection)")

set(concurrentCall_folders src tests)
set(concurrentCall_regex "QtConcurrent::[A-Za-z]+[ \t]*(<[^>]*>)?[ \t]*\\(")
set(concurrentCall_sample "    const QFuture<void> future = QtConcurrent::run([&] { work(); })")

set(threadCreate_folders tests)
set(threadCreate_regex "QThread::create[ \t]*\\(")
set(threadCreate_sample "    QThread *thread = QThread::create([&] { work(); })")

# Lines none of the rules may find: names alike, and the calls in comments.
set(harmless
    "    const int k = std::max(1, QThreadPool::globalInstance()->maxThreadCount())"
    "    d_progressThread.start(QThread::InheritPriority)"
    "    clock.start()"
    "    pool.setMaxThreadCount(threads)"
    "    handOff.tryRun(task) // unlike pool->tryStart(task), seen by the sanitizer"
    "    synchronizer.addFuture(handOff.run(task)) // not QtConcurrent::run(task)")

# The places that must, each with its reason: file, then rule.
set(allowed
    # The pool hand-off itself: it releases before the start and its task acquires first.
    src/math/functionsformultithreading.h poolStart
    # The worker's begin-change signals wait until the views have reset, which only a blocking
    # connection gives; the relay hands over once the slot has run (BaseWorkerClass::handOver)
    # and the worker takes over in a direct connection made after it.
    src/shell/processcontroler.cpp blockingConnection
    # A deliberate race for the sanitizer to report, whose other access is in QtConcurrent's code.
    tests/threadsanitizer/deliberaterace.cpp concurrentCall)

set(exemptions "")
while(allowed)
    list(POP_FRONT allowed allowedFile allowedRule)
    list(APPEND exemptions "${allowedFile} ${allowedRule}")
endwhile()

function(strip_comments text out)
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

foreach(rule IN LISTS rules)
    strip_comments("${${rule}_sample}" sample)
    if(NOT sample MATCHES "${${rule}_regex}")
        message(FATAL_ERROR "the rule ${rule} does not find its own sample: ${${rule}_sample}")
    endif()
    foreach(line IN LISTS harmless)
        strip_comments("${line}" code)
        if(code MATCHES "${${rule}_regex}")
            message(FATAL_ERROR "the rule ${rule} finds a harmless line: ${line}")
        endif()
    endforeach()
endforeach()

string(ASCII 1 semicolon)
set(found "")
set(used "")
foreach(rule IN LISTS rules)
    set(files "")
    foreach(folder IN LISTS ${rule}_folders)
        file(GLOB_RECURSE folderFiles RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
            ${SOURCE_DIR}/${folder}/*.cpp)
        if(NOT folderFiles)
            message(FATAL_ERROR "no sources in ${SOURCE_DIR}/${folder}")
        endif()
        list(APPEND files ${folderFiles})
    endforeach()
    list(SORT files)
    foreach(file IN LISTS files)
        file(READ ${SOURCE_DIR}/${file} text)
        # Semicolons would split the lines of a CMake list: a control character stands for them.
        string(REPLACE ";" "${semicolon}" text "${text}")
        strip_comments("${text}" text)
        if(NOT text MATCHES "${${rule}_regex}")
            continue()
        endif()
        if("${file} ${rule}" IN_LIST exemptions)
            list(APPEND used "${file} ${rule}")
            continue()
        endif()
        string(REPLACE "\n" ";" lines "${text}")
        set(number 0)
        foreach(line IN LISTS lines)
            math(EXPR number "${number} + 1")
            if(line MATCHES "${${rule}_regex}")
                string(STRIP "${line}" line)
                list(APPEND found "${file}:${number}: ${rule}: ${line}")
            endif()
        endforeach()
    endforeach()
endforeach()

# An exemption no longer needed goes, so that the list stays the places that must.
foreach(exemption IN LISTS exemptions)
    if(NOT exemption IN_LIST used)
        list(APPEND found "${exemption}: allowed there but not used")
    endif()
endforeach()

if(found)
    list(JOIN found "\n" report)
    string(REPLACE "${semicolon}" ";" report "${report}")
    message(FATAL_ERROR "thread hand-offs the sanitizer cannot see:\n${report}")
endif()
message(STATUS "every pool start and blocking call goes through the hand-offs")
