#!/usr/bin/env bash
# Makes the example data of this folder: the quotation file zitate.html (code page 1252), the
# structure files, and a site of 30 generated pages 0.html ... 29.html that contains the
# triangle and no cycle.
#   examples/make-examples.sh [KNOTENJAGD]
# KNOTENJAGD is the command-line program, by default build/release/cli/knotenjagd.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
knotenjagd=$(realpath "${1:-$here/../build/release/cli/knotenjagd}")
cd "$here"

# One author line per author (a space, the name in <B>...</B>), then that author's quotations,
# one per line. Written here in UTF-8, stored in code page 1252 with CR LF line ends.
iconv -f UTF-8 -t CP1252 <<'QUOTES' | sed 's/$/\r/' >zitate.html
 <B>Johann Wolfgang von Goethe</B> (1749-1832)<br>
Edel sei der Mensch, hilfreich und gut!<br>
Es irrt der Mensch, so lang er strebt.<br>
Was du ererbt von deinen Vätern hast, erwirb es, um es zu besitzen.<br>
Grau, teurer Freund, ist alle Theorie, und grün des Lebens goldner Baum.<br>
Da steh ich nun, ich armer Tor! Und bin so klug als wie zuvor.<br>
Zwei Seelen wohnen, ach! in meiner Brust.<br>
Das also war des Pudels Kern!<br>
Wer immer strebend sich bemüht, den können wir erlösen.<br>
Es ist nicht genug, zu wissen, man muß auch anwenden; es ist nicht genug, zu wollen, man muß auch tun.<br>
Wer reitet so spät durch Nacht und Wind? Es ist der Vater mit seinem Kind.<br>
 <B>Friedrich Schiller</B> (1759-1805)<br>
Früh übt sich, was ein Meister werden will.<br>
Die Axt im Haus erspart den Zimmermann.<br>
Durch diese hohle Gasse muß er kommen, es führt kein andrer Weg nach Küßnacht.<br>
Es kann der Frömmste nicht im Frieden bleiben, wenn es dem bösen Nachbar nicht gefällt.<br>
Drum prüfe, wer sich ewig bindet, ob sich das Herz zum Herzen findet!<br>
Alle Menschen werden Brüder, wo dein sanfter Flügel weilt.<br>
Ernst ist das Leben, heiter ist die Kunst.<br>
Dem Mann kann geholfen werden.<br>
Der Mensch spielt nur, wo er in voller Bedeutung des Worts Mensch ist, und er ist nur da ganz Mensch, wo er spielt.<br>
 <B>Gotthold Ephraim Lessing</B> (1729-1781)<br>
Kein Mensch muß müssen.<br>
Es eifre jeder seiner unbestochnen, von Vorurteilen freien Liebe nach!<br>
Wer über gewisse Dinge den Verstand nicht verliert, der hat keinen zu verlieren.<br>
Nicht die Wahrheit, in deren Besitz irgend ein Mensch ist, oder zu sein vermeinet, sondern die aufrichtige Mühe, die er angewandt hat, hinter die Wahrheit zu kommen, macht den Wert des Menschen.<br>
 <B>Immanuel Kant</B> (1724-1804)<br>
Aufklärung ist der Ausgang des Menschen aus seiner selbstverschuldeten Unmündigkeit.<br>
Habe Mut, dich deines eigenen Verstandes zu bedienen!<br>
Handle nur nach derjenigen Maxime, durch die du zugleich wollen kannst, daß sie ein allgemeines Gesetz werde.<br>
Zwei Dinge erfüllen das Gemüt mit immer neuer und zunehmender Bewunderung und Ehrfurcht, je öfter und anhaltender sich das Nachdenken damit beschäftigt: der bestirnte Himmel über mir und das moralische Gesetz in mir.<br>
Aus so krummem Holze, als woraus der Mensch gemacht ist, kann nichts ganz Gerades gezimmert werden.<br>
 <B>Georg Christoph Lichtenberg</B> (1742-1799)<br>
Es ist fast unmöglich, die Fackel der Wahrheit durch ein Gedränge zu tragen, ohne jemandem den Bart zu sengen.<br>
Ich kann freilich nicht sagen, ob es besser werden wird, wenn es anders wird; aber so viel kann ich sagen, es muß anders werden, wenn es gut werden soll.<br>
Wenn ein Buch und ein Kopf zusammenstoßen und es klingt hohl, ist denn das allemal im Buch?<br>
Der Amerikaner, der den Kolumbus zuerst entdeckte, machte eine böse Entdeckung.<br>
 <B>Heinrich Heine</B> (1797-1856)<br>
Denk ich an Deutschland in der Nacht, dann bin ich um den Schlaf gebracht.<br>
Das war ein Vorspiel nur, dort wo man Bücher verbrennt, verbrennt man auch am Ende Menschen.<br>
Ich weiß nicht, was soll es bedeuten, daß ich so traurig bin.<br>
Ein Fichtenbaum steht einsam im Norden auf kahler Höh'.<br>
 <B>Arthur Schopenhauer</B> (1788-1860)<br>
Die Welt ist meine Vorstellung.<br>
Das Schicksal mischt die Karten, und wir spielen.<br>
 <B>Georg Wilhelm Friedrich Hegel</B> (1770-1831)<br>
Was vernünftig ist, das ist wirklich; und was wirklich ist, das ist vernünftig.<br>
Die Eule der Minerva beginnt erst mit der einbrechenden Dämmerung ihren Flug.<br>
 <B>Friedrich Hölderlin</B> (1770-1843)<br>
Wo aber Gefahr ist, wächst das Rettende auch.<br>
Voll Verdienst, doch dichterisch, wohnet der Mensch auf dieser Erde.<br>
Was bleibet aber, stiften die Dichter.<br>
 <B>Novalis</B> (1772-1801)<br>
Wo gehn wir denn hin? Immer nach Hause.<br>
Die Welt muß romantisiert werden.<br>
 <B>Heinrich von Kleist</B> (1777-1811)<br>
Nun, o Unsterblichkeit, bist du ganz mein!<br>
In Staub mit allen Feinden Brandenburgs!<br>
 <B>Carl von Clausewitz</B> (1780-1831)<br>
Der Krieg ist eine bloße Fortsetzung der Politik mit andern Mitteln.<br>
 <B>Matthias Claudius</B> (1740-1815)<br>
Der Mond ist aufgegangen, die goldnen Sternlein prangen am Himmel hell und klar.<br>
Der Wald steht schwarz und schweiget, und aus den Wiesen steiget der weiße Nebel wunderbar.<br>
's ist Krieg! 's ist Krieg! O Gottes Engel wehre, und rede du darein!<br>
 <B>Johann Gottfried Seume</B> (1763-1810)<br>
Wo man singet, laß dich ruhig nieder, ohne Furcht, was man im Lande glaubt.<br>
 <B>Joseph von Eichendorff</B> (1788-1857)<br>
Schläft ein Lied in allen Dingen, die da träumen fort und fort, und die Welt hebt an zu singen, triffst du nur das Zauberwort.<br>
Wem Gott will rechte Gunst erweisen, den schickt er in die weite Welt.<br>
 <B>Ludwig Uhland</B> (1787-1862)<br>
Ich hatt' einen Kameraden, einen bessern findst du nit.<br>
 <B>Wilhelm Müller</B> (1794-1827)<br>
Das Wandern ist des Müllers Lust.<br>
Am Brunnen vor dem Tore, da steht ein Lindenbaum.<br>
 <B>August Heinrich Hoffmann von Fallersleben</B> (1798-1874)<br>
Alle Vögel sind schon da, alle Vögel, alle!<br>
Einigkeit und Recht und Freiheit für das deutsche Vaterland!<br>
 <B>Annette von Droste-Hülshoff</B> (1797-1848)<br>
O schaurig ist's übers Moor zu gehn, wenn es wimmelt vom Heiderauche.<br>
 <B>Eduard Mörike</B> (1804-1875)<br>
Frühling läßt sein blaues Band wieder flattern durch die Lüfte.<br>
Was aber schön ist, selig scheint es in ihm selbst.<br>
 <B>Ludwig Feuerbach</B> (1804-1872)<br>
Der Mensch ist, was er ißt.<br>
 <B>Georg Büchner</B> (1813-1837)<br>
Friede den Hütten! Krieg den Palästen!<br>
Die Revolution ist wie Saturn, sie frißt ihre eignen Kinder.<br>
 <B>Friedrich Hebbel</B> (1813-1863)<br>
Dies ist ein Herbsttag, wie ich keinen sah!<br>
 <B>Franz Grillparzer</B> (1791-1872)<br>
Der Weg der neuern Bildung geht von Humanität durch Nationalität zur Bestialität.<br>
 <B>Theodor Storm</B> (1817-1888)<br>
Am grauen Strand, am grauen Meer und seitab liegt die Stadt.<br>
Von drauß' vom Walde komm ich her; ich muß euch sagen, es weihnachtet sehr!<br>
 <B>Gottfried Keller</B> (1819-1890)<br>
Trinkt, o Augen, was die Wimper hält, von dem goldnen Überfluß der Welt!<br>
 <B>Theodor Fontane</B> (1819-1898)<br>
Herr von Ribbeck auf Ribbeck im Havelland, ein Birnbaum in seinem Garten stand.<br>
Tand, Tand ist das Gebilde von Menschenhand!<br>
QUOTES

"$knotenjagd" make-stf pfad.stf --name Pfad --path 0,1,2
"$knotenjagd" make-stf kreis.stf --name Kreis --path 0,1,2,0
"$knotenjagd" make-stf gabel.stf --name Gabel --path 0,1 --path 0,2
"$knotenjagd" make-stf dreieck.stf --name Dreieck --path 0,1,2 --path 0,2
"$knotenjagd" make-stf zwei-pfade.stf --name "Zwei Pfade" --path 0,1 --path 2,3
# A centre with three links out to leaves that each need an incoming link.
"$knotenjagd" make-stf stern.stf --name Stern --path 0,1 --path 0,2 --path 0,3 \
    --min-out 3,0,0,0 --min-in 0,1,1,1

# The site: copies of the triangle, kept free of cycles; the draws are fixed by the seed.
"$knotenjagd" generate --avoid kreis.stf --seed 1749 -n 30 dreieck.stf
