#!/usr/bin/perl
# Prints the sheets of an .xls workbook as JSON, read by Spreadsheet::ParseExcel:
# text cells are strings, empty cells null, any other cell {"value": text}.
use strict;
use warnings;
use JSON::PP;
use Spreadsheet::ParseExcel;

my $parser = Spreadsheet::ParseExcel->new;
my $book = $parser->parse($ARGV[0]) or die $parser->error() . "\n";
my @sheets;
for my $ws ($book->worksheets()) {
    my (undef, $rmax) = $ws->row_range();
    my (undef, $cmax) = $ws->col_range();
    my @rows;
    for my $r (0 .. $rmax) {
        my @row;
        for my $c (0 .. $cmax) {
            my $cell = $ws->get_cell($r, $c);
            if (!defined $cell) {
                push @row, undef;
            } elsif ($cell->type() eq 'Text') {
                # ParseExcel reads UCS-2: join the halves of characters beyond it.
                (my $text = $cell->value()) =~
                    s/([\x{D800}-\x{DBFF}])([\x{DC00}-\x{DFFF}])/chr(0x10000 + ((ord($1) - 0xD800) << 10) + (ord($2) - 0xDC00))/ge;
                push @row, $text;
            } else {
                push @row, {value => $cell->value()};
            }
        }
        push @rows, \@row;
    }
    push @sheets, {name => $ws->get_name(), rows => \@rows};
}
print JSON::PP->new->utf8->canonical->encode({sheets => \@sheets});
