// Link parsing against QUrl: the same links through CVLHyperlink::isValidHyperlink and through
// QUrl(QString) + isValid() + query(). Both sides get their input prepared beforehand.
#include <benchmark/benchmark.h>

#include <QString>
#include <QUrl>

#include <cstdio>
#include <vector>

#include "CVLHyperlink.h"
#include "CVLString.h"

namespace {

// Realistic links of all three forms: logins, IPv6 hosts, escapes, 1 to 10 parameters.
const char* const kLinks[] = {
    "vlstudio://buildsrv:4900//P/dfct?recordID=12",
    "vlstudio://buildsrv:4900//Main%20Project/dfct?recordID=17",
    "vlstudio://buildsrv:4900//Main%20Project/tstr?recordID=17&historyID=3",
    "vlstudio://joe@buildsrv:4900//P/dfct",
    "vlstudio://joe:pa%3Ass@buildsrv:4900//P/dfct",
    "vlstudio://j%40x:p%3Aw@build%20srv:0//P/rqmt?recordID=3&ver=2",
    "vlstudio://[::1]:4900//My%20Project/dfct?recordID=12",
    "vlstudio://[fe80::1%25eth0]:4900//P/dfct",
    "vlstudio://192.0.2.1:1//P/dfct?recordID=1",
    "vlstudio://buildsrv:4900//P/rqmt?recordID=12&ver=3",
    "vlstudio://buildsrv:4900//P/spec?recordID=12&filterID=7",
    "vlstudio://buildsrv:4900//P/dfct?filterID=4294967294",
    "vlstudio://build%2Dsrv:4900//P/dfct",
    "vlstudio://h:2//Q/home",
    "vlstudio://s:1//A%2FB%3AC/dfct",
    "vlstudio://alm.example.com:4900//Release%202.0/dfct?recordID=4711&filterID=2",
    "vlstudio://admin:secret@alm.example.com:4900//Web%20Shop/rqmt?recordID=88&ver=5&historyID=2",
    "vlstudio://[2001:db8::42]:4900//Web%20Shop/dfct?recordID=9&filterID=3",
    "vlstudio://alm.example.com:4900//Web%20Shop/tstc?recordID=5&number=12&sccID=4",
    "vlstudio://alm:4900//P/dfct?recordID=1&filterID=2&historyID=3&sccID=4&attachID=a.txt",
    "vlstudio://joe@[::1]:4900//P/spec?recordID=1&filterID=2&ver=3&mode=0&historyID=5&sccID=6",
    "vlstudio://alm.example.com:4900//Main%20Project/home",
    "vlstudio://alm.example.com:4900//Main%20Project/dfct",
    "vlstudio://10.1.2.3:4900//P/"
    "spec?number=1&recordID=1&filterID=1&historyID=1&sccID=1&attachID=x&ver=1&mode=1&recordID=2&filterID=3",
    "http://buildsrv:8080/vlcgi.exe?command=hyperlink&project=P&table=dfct&recordID=3",
    "http://s/vlcgi.exe?TABLE=tstr&project=P",
    "http://[::1]:8080/vlcgi.exe?table=dfct&project=P",
    "http://[::1]/vlcgi.exe?table=dfct&project=P",
    "http://s/my%20cgi/vlcgi.exe?table=dfct&project=P",
    "http://x/vlcgi.exe?table=dfct&project=P&recordID=3",
    "https://alm.example.com/cgi-bin/vlcgi.exe?command=hyperlink&table=dfct&project=Web%20Shop&recordID=42",
    "https://alm.example.com:8443/cgi-bin/vlcgi.exe?table=rqmt&project=P&recordID=7&ver=2",
    "https://[2001:db8::42]:8443/cgi-bin/vlcgi.exe?table=dfct&project=P&recordID=7",
    "https://alm.example.com/vlcgi.exe?table=dfct&project=P&recordID=1&filterID=2&historyID=3",
    "https://alm.example.com/vlcgi.exe?table=tstc&project=P&recordID=1&number=12&uname=tester&filterID=3",
    "http://alm/"
    "vlcgi.exe?table=dfct&project=P&recordID=1&filterID=2&historyID=3&sccID=4&number=5&attachID=f&uname=joe&pword=pw",
    "http://alm/vlcgi.exe?command=hyperlink&table=rqmt&project=Main%20Project&recordID=5&ver=6",
    "https://alm.example.com/vlcgi.exe?table=dfct&project=%C3%A9t%C3%A9&recordID=3",
    "cgiparm:table=tstc&project=P&uname=tester&number=12",
    "cgiparm:table=rqmt&project=P&recordID=3&ver=4",
    "cgiparm:table=dfct&project=P",
    "cgiparm:table=dfct&project=Web%20Shop&recordID=42",
    "cgiparm:table=dfct&project=P&recordID=1&filterID=2&sccID=1",
    "cgiparm:table=rqmt&project=P&recordID=1&ver=2&historyID=1&filterID=3",
    "cgiparm:table=spec&project=P&number=1&recordID=1&filterID=2&ver=3&mode=0&historyID=1&sccID=1&attachID=x",
    "cgiparm:table=tstc&project=Main%20Project&recordID=9&number=9&uname=joe%20x",
    "cgiparm:table=spec&project=P&recordID=12&filterID=7",
    "cgiparm:table=dfct&project=P&recordID=77",
    "cgiparm:table=fold&project=P&recordID=3&ownerID=4&path=a%2Fb&mode=1",
    "cgiparm:table=dfct&project=%E6%97%A5%E6%9C%AC&recordID=3",
};
const int kLinkCount = sizeof(kLinks) / sizeof(kLinks[0]);

std::vector<CVLString>& Links()
{
    static std::vector<CVLString> links = [] {
        std::vector<CVLString> v;
        for (const char* l : kLinks) {
            CVLString s(l);
            CVLString error;
            if (!CVLHyperlink::isValidHyperlink(s, error))
                fprintf(stderr, "not a valid link: %s: %s\n", l, error.GetBufferPtr());
            v.push_back(s);
        }
        return v;
    }();
    return links;
}

std::vector<QString>& QLinks()
{
    static std::vector<QString> links = [] {
        std::vector<QString> v;
        for (const char* l : kLinks)
            v.push_back(QString::fromUtf8(l));
        return v;
    }();
    return links;
}

void BM_Links_CVLHyperlink(benchmark::State& state)
{
    const std::vector<CVLString>& links = Links();
    CVLString error;
    for (auto _ : state) {
        for (const CVLString& l : links) {
            bool ok = CVLHyperlink::isValidHyperlink(l, error);
            benchmark::DoNotOptimize(ok);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLinkCount);
}
BENCHMARK(BM_Links_CVLHyperlink)->Repetitions(3)->MinTime(0.3);

void BM_Links_QUrl(benchmark::State& state)
{
    const std::vector<QString>& links = QLinks();
    for (auto _ : state) {
        for (const QString& l : links) {
            QUrl url(l);
            bool ok = url.isValid();
            QString query = url.query();
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(query);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLinkCount);
}
BENCHMARK(BM_Links_QUrl)->Repetitions(3)->MinTime(0.3);

}  // namespace

BENCHMARK_MAIN();
