# Nanoseconds per lookup against table size, one line per contender, from
# the benchmark's lookup.tsv. Called by run.sh:
#   gnuplot -e "data='lookup.tsv'; out='lookup.svg'; mode='hot'" plot.gp
set terminal svg size 1000,1900 dynamic font "sans,12" background "white"
set output out
set datafile separator "\t"
set datafile missing "NaN"
set termoption noenhanced

array names[9] = ["zuk", "zuk &Map", "fast", "fast &FastMap", "std", "fx", "BTreeMap", "bsearch", "match"]
array colors[9] = ["#d62728", "#ff7f0e", "#8c564b", "#e377c2", "#1f77b4", "#17becf", "#7f7f7f", "#2ca02c", "#9467bd"]
array kinds[6] = ["words", "key", "u32", "u64", "char", "bytes16"]
array labels[6] = ["&str, English words", "&str, key{i}", "u32", "u64", "char", "[u8; 16]"]

set logscale x 2
set logscale y 2
set xrange [12:90000]
set xtics ("16" 16, "256" 256, "4096" 4096, "65536" 65536)
set grid ytics xtics lc "#dddddd"
set ylabel "ns per lookup"
set key at screen 0.5, screen 0.962 center center horizontal maxcols 9 font ",11" samplen 2 width 1

set multiplot layout 6,2 margins 0.08, 0.98, 0.04, 0.93 spacing 0.09, 0.055 title sprintf("zuk::Map and zuk::FastMap lookups, %s tables (median of rounds)", mode) font ",14"
do for [k = 1:6] {
  do for [h = 0:1] {
    set title sprintf("%s, %s", labels[k], h == 0 ? "hits" : "misses")
    if (k == 1 && h == 0) { set key } else { unset key }
    if (k == 6) { set xlabel "keys in the table" } else { unset xlabel }
    plot for [i = 1:9] data using \
      ((strcol(1) eq mode && strcol(2) eq kinds[k] && strcol(3) eq names[i]) ? $4 : NaN):(column(5 + h)) \
      with linespoints lw 2 pt 7 ps 0.6 lc rgb colors[i] title names[i]
  }
}
unset multiplot
